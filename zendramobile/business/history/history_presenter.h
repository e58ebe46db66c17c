#pragma once

#include <QString>

// What the history asks of the views around it beyond its models' signals:
// where to save the report, and quiet from the HTTP layer's own failure
// toasts while a request is made whose failures the history reports itself.
// The history's registration makes the desktop presenter and hands it to the
// pages, managers and models it makes, so those reach no widget or dialog;
// tests hand in one that records. Where none was handed no report is saved
// and the HTTP layer's toasts stay as they are.
class HistoryPresenter
{
public:
    virtual ~HistoryPresenter() = default;

    // Where to save the report; an empty answer cancels. The proposed path
    // is the report's name in the documents folder.
    virtual QString askSavePath(const QString &title, const QString &proposedPath) = 0;
    // Off while such a request is made, on again right after it.
    virtual void setRequestErrorToastsShown(bool shown) = 0;
};
