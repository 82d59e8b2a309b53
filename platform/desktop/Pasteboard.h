#pragma once
// The desktop's clipboard as the program writes it on its own account.
//
// Implementations: memory/MemoryPasteboard (the simulated desktop) and
// linux/QtPasteboard (the application's QClipboard; main thread only).

#include <QString>
#include <optional>

class Pasteboard {
public:
    // The type that marks text this program put on the clipboard itself; its
    // value is "1".
    static constexpr const char *typedTextMarker = "com.marrowfen.typed-text";
    // The hint clipboard histories honour to keep a secret out of their list.
    static constexpr const char *concealedHint = "x-kde-passwordManagerHint";

    virtual ~Pasteboard() = default;
    // Clears the clipboard and writes the text with the marker; a concealed
    // text also carries the hint "secret".
    virtual void writeTypedText(const QString &text, bool concealed = false) = 0;
    // The clipboard's plain text, or none.
    virtual std::optional<QString> plainText() const = 0;

    static Pasteboard &shared();
    static void installShared(Pasteboard *pasteboard); // not owned
};
