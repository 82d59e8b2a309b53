#pragma once
// The approval card: a floating card 20 px inside the top right of the
// screen, above other windows and on every desktop, with the application's
// icon, the workflow's name, the question and the controls the prompt asks
// for (Approve and Reject, one button per option, or a reply field with its
// button), and a close button while the pointer is over it. A card with a
// reply field ("free_text", "edit_draft") takes the keyboard when it shows;
// the others show without taking it. Given the keyboard, Tab moves between
// its buttons, Return presses the one it is on (Approve at first) and Esc
// closes the card as its close button does. A new prompt replaces the card. Its
// material is translucent and blurred behind with a compositing manager, an
// opaque fill in the card's shape without one (CardMaterial).

#include "agent/core/ApprovalPrompt.h"
#include "agent/views/CardMaterial.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class WindowSurfaces;

class ApprovalCardWindow : public QWidget, public ApprovalCards {
    Q_OBJECT
public:
    static constexpr int kWidth = 344;
    static constexpr qreal kCornerRadius = 18;

    // surfaces: none for an offscreen render.
    explicit ApprovalCardWindow(WindowSurfaces *surfaces, QWidget *parent = nullptr);
    ~ApprovalCardWindow() override;

    void show(const ApprovalPrompt &prompt, std::function<void(const Decision &)> decided,
              std::function<void()> dismissed) override;
    void close() override;

    // The card's own size for the prompt on it.
    QSize cardSize() const;
    const ApprovalPrompt &prompt() const { return m_prompt; }
    // The buttons' titles, in order; the reply field's text.
    QStringList buttonTitles() const;
    // Each button's title and place in the card: "\"Approve\" at 12,80 160x30, …"
    // (the verbose log's line when the card shows).
    QString buttonPlaces() const;
    QString replyText() const;
    void setReplyText(const QString &text);
    // Presses the button with that title (a test's click).
    bool press(const QString &title);
    bool closeButtonShown() const;
    // The material of the card on screen (set each time it shows).
    cardmaterial::Kind material() const { return m_material; }

Q_SIGNALS:
    void shown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void build();
    QPushButton *addButton(QVBoxLayout *into, const QString &title, bool isDefault, bool destructive,
                           std::function<void()> action);
    void decide(const Decision &decision);
    QRectF cardRect() const;
    void applyMaterial();

    WindowSurfaces *m_surfaces;
    ApprovalPrompt m_prompt;
    std::function<void(const Decision &)> m_decided;
    std::function<void()> m_dismissed;
    QWidget *m_content = nullptr;
    QToolButton *m_close = nullptr;
    QPlainTextEdit *m_reply = nullptr;
    QList<QPushButton *> m_buttons;
    QPoint m_dragFrom;
    cardmaterial::Kind m_material = cardmaterial::Kind::Translucent;
};
