#pragma once
// The signed-in user's names and photo as the desktop window shows them,
// stored under settings/core/SettingsPagesSettings.h's profile keys. The
// photo is downloaded once per address (https only) and kept in one file,
// so a later start shows it without a request; its body is capped and
// decoded off the GUI thread, and the kept file is read, written and removed
// on a thread of its own, in the order asked.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <optional>

#include <QCoroTask>

class UserDefaults;

class AccountProfileStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString firstName READ firstName NOTIFY namesChanged)
    Q_PROPERTY(QString lastName READ lastName NOTIFY namesChanged)
    Q_PROPERTY(QUrl photoURL READ photoURL NOTIFY photoURLChanged)
    Q_PROPERTY(QImage photo READ photo NOTIFY photoChanged)
public:
    // A photo body larger than this, or an image wider or taller than
    // kMaxPhotoSide, is no photo.
    static constexpr qint64 kMaxPhotoBytes = 5 * 1024 * 1024;
    static constexpr int kMaxPhotoSide = 4096;

    struct PhotoAnswer {
        int status = 0;
        QByteArray body;
    };
    // Fetches a photo address (GET, "Accept: image/*", no credentials); throws on a transport error.
    using PhotoFetcher = std::function<QCoro::Task<PhotoAnswer>(QUrl)>;

    // Names and address only: no photo is ever loaded.
    explicit AccountProfileStore(UserDefaults &defaults, QObject *parent = nullptr);
    // photoFile: where the last downloaded photo is kept ("…/Vantorix/account-photo").
    AccountProfileStore(UserDefaults &defaults, QString photoFile, PhotoFetcher fetch, QObject *parent = nullptr);
    // Waits for the photo file's reads and writes asked before.
    ~AccountProfileStore() override;

    QString firstName() const { return m_firstName.value_or(QString()); }
    QString lastName() const { return m_lastName.value_or(QString()); }
    // Empty when there is no usable photo address.
    QUrl photoURL() const { return m_photoURL; }
    QImage photo() const { return m_photo; }
    QUrl loadingURL() const { return m_loadingURL; }
    // The names trimmed of spaces and tabs, the empty ones left out, joined by one space; none when empty.
    std::optional<QString> displayName() const;
    // The avatar's letter: the first character (a whole grapheme) of the
    // display name, else of the e-mail, in upper case; empty when neither has one.
    static QString initial(const std::optional<QString> &displayName, const QString &email);

    // Publishes and stores the names (an absent name removes its key); keeps the
    // photo address only when it is a valid "https://" URL. Main thread.
    void update(const std::optional<QString> &firstName, const std::optional<QString> &lastName,
                const std::optional<QString> &photoURL);
    // Forgets the names and the photo and deletes the photo file.
    void clear();
    // Starts the download of the photo address unless one for it runs.
    void loadPhotoIfNeeded();
    static QImage decodePhoto(const QByteArray &body);
    // The photo in a kept file (none when missing, too large or no image). Blocks: a worker's call.
    static QImage readPhotoFile(const QString &path);

Q_SIGNALS:
    void namesChanged();
    // The shown photo follows: a new address renews it, an empty one clears it.
    void photoURLChanged(const QUrl &url);
    void photoChanged();

private:
    static QCoro::Task<void> download(QPointer<AccountProfileStore> self, PhotoFetcher fetch, QUrl url);
    static QCoro::Task<void> readKept(QPointer<AccountProfileStore> self, QUrl url);
    static QCoro::Task<void> writeKept(QPointer<AccountProfileStore> self, QUrl url, QByteArray body);
    // Shows the kept photo of the address when the file belongs to it, else downloads it.
    void showKeptPhoto(const QUrl &url);
    void setPhoto(const QImage &photo);
    void keepPhoto(const QUrl &url, const QImage &photo, const QByteArray &body);

    UserDefaults &m_defaults;
    QString m_photoFile;
    PhotoFetcher m_fetch;
    std::optional<QString> m_firstName;
    std::optional<QString> m_lastName;
    QUrl m_photoURL;
    QImage m_photo;
    QUrl m_loadingURL;
    QUrl m_readingURL;
    // One thread for the photo file, so a removal never overtakes a write.
    QThreadPool m_files;
};
