#pragma once

#include <QList>

class QWidget;

// The Tab order of a form set explicitly, in reading order, part by part. A
// part is a control or a group of controls; each Tab stop belongs to the
// innermost part that holds it, so a container listed first keeps only the
// stops that no later part claims (a row of fields before the rows added
// into it). Stops keep their own order within a part. The same order serves
// right to left: the layouts mirror the places, so the first part read is
// still the first one reached.
//
//     FocusOrder::chain({symbolSelector, lotsRow, priceRow, slTpSection, buttons});
namespace FocusOrder {

// The shown or hidden Tab stops under the parts (null parts are skipped),
// grouped by part in the order given.
QList<QWidget *> stops(const QList<QWidget *> &parts);

// Chains those stops one after the other.
void chain(const QList<QWidget *> &parts);

} // namespace FocusOrder
