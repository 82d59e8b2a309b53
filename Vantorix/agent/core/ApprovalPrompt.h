#pragma once
// An approval prompt of a server workflow ("hitl_prompt"), read with its
// defaults, and the card that shows it.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

struct ApprovalPrompt {
    QString token;
    QString responseType = QStringLiteral("approve_reject");
    QString question = QStringLiteral("Please review and respond.");
    QStringList options;
    QString draft;
    QString respondURL;
    QString workflowName = QStringLiteral("Action needed");
    // The card's reply field starts with this text.
    QString initialText;
    // Shown on the card when an earlier answer to this prompt did not arrive.
    QString error;

    bool operator==(const ApprovalPrompt &) const = default;

    // Nothing when the message has no usable token. respond_url missing: the
    // given default resume address.
    static std::optional<ApprovalPrompt> fromMessage(const QVariantMap &message, const QString &defaultRespondURL);
    // The card takes the keyboard ("free_text", "edit_draft").
    bool takesKeyboard() const;
};

// The card on screen; one at a time.
class ApprovalCards {
public:
    struct Decision {
        QString kind; // "approve", "reject", "option", "text"
        std::optional<QString> choice;
        std::optional<QString> text;
    };
    virtual ~ApprovalCards() = default;
    // Shows the card (replacing one on screen) and plays its sound.
    virtual void show(const ApprovalPrompt &prompt, std::function<void(const Decision &)> decided,
                      std::function<void()> dismissed) = 0;
    virtual void close() = 0;
};
