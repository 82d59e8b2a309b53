#pragma once
// The floating sign-in panel: a tool window above other windows, on the
// screen under the pointer, that fades in and closes once (fading out and
// calling onClose with itself). Esc closes it; Return starts the Google
// sign-in while the buttons are shown.

#include "account/views/CompactSignInView.h"

#include <QWidget>
#include <functional>

class SignInPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeInMs = 200;
    static constexpr int kFadeOutMs = 150;

    // deps.onClose is the panel's own dismiss(); onClose is called once after it.
    SignInPanel(CompactSignInView::Deps deps, std::function<void(SignInPanel *)> onClose, QWidget *parent = nullptr);

    bool isClosing() const { return m_isClosing; }
    CompactSignInView *content() const { return m_view; }

    void present();
    void dismiss();

    // Where the panel goes on a screen's visible area: centred across, 40 above the middle.
    static QPoint placement(const QRect &visible, const QSize &size);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void(SignInPanel *)> m_onClose;
    CompactSignInView *m_view = nullptr;
    bool m_isClosing = false;
};
