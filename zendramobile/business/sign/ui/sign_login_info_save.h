#pragma once

#include <QWidget>

#include <functional>

class CustomWlImage;
class QLabel;

// The remember switch of the sign-in form: the radio image (24 x 24,
// mirrored in right-to-left layouts), a gap of 5 and the text of
// "sign_save_password"; a click on the image or on the text runs the tap.
// Where no credential store keeps the master key, a line below says that the
// password cannot be remembered on this system (the login and host still are),
// and the switch shows off and takes no tap.
class SignLoginInfoSave : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kImageSize = 24;
    static constexpr int kGap = 5;

    SignLoginInfoSave(std::function<void()> onTap, bool isSelected, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    // Whether this system can remember a password at all.
    bool rememberable() const { return m_rememberable; }
    void setSelected(bool selected);
    CustomWlImage *radioImage() const { return m_image; }
    QLabel *label() const { return m_label; }
    QLabel *notRememberedNote() const { return m_note; }
    // The height the note and its gap add below the switch at the given
    // width; 0 where the note is hidden.
    int noteRoom(int width) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    std::function<void()> m_onTap;
    bool m_selected = false;
    bool m_rememberable = true;
    CustomWlImage *m_image = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_note = nullptr;
};
