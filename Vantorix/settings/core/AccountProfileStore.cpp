#include "settings/core/AccountProfileStore.h"

#include "platform/SaveFile.h"

#include "settings/core/SettingsPagesSettings.h"

#include "foundation/DetachedTask.h"

#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QTextBoundaryFinder>

#include <memory>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QUrl usablePhotoURL(const std::optional<QString> &text)
{
    if (!text || !text->startsWith(QLatin1String("https://")))
        return {};
    const QUrl url(*text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

void storeOrRemove(UserDefaults &d, const settings::Key<QString> &key, const std::optional<QString> &value)
{
    if (value)
        settings::write(d, key, *value);
    else
        settings::remove(d, key);
}

// Spaces and tabs at both ends go; line breaks stay.
QString trimHorizontal(const QString &text)
{
    auto horizontal = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && horizontal(text[begin]))
        ++begin;
    while (end > begin && horizontal(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Writes the photo file atomically, user-only; false when it could not.
bool writePhotoFile(const QString &path, const QByteArray &body)
{
    Paths::makePrivateFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return savefile::commitWhole(file, body);
}

} // namespace

AccountProfileStore::AccountProfileStore(UserDefaults &defaults, QObject *parent)
    : AccountProfileStore(defaults, QString(), PhotoFetcher(), parent)
{}

AccountProfileStore::AccountProfileStore(UserDefaults &defaults, QString photoFile, PhotoFetcher fetch, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_photoFile(std::move(photoFile)), m_fetch(std::move(fetch))
{
    using namespace settingspagessettings;
    m_firstName = defaults.string(kProfileFirstName.name);
    m_lastName = defaults.string(kProfileLastName.name);
    m_photoURL = usablePhotoURL(defaults.string(kProfilePhotoURL.name));
    m_files.setMaxThreadCount(1);
    showKeptPhoto(m_photoURL);
}

AccountProfileStore::~AccountProfileStore()
{
    m_files.waitForDone();
}

std::optional<QString> AccountProfileStore::displayName() const
{
    QStringList parts;
    for (const auto &name : {m_firstName, m_lastName}) {
        if (!name)
            continue;
        const QString trimmed = trimHorizontal(*name);
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char(' '));
}

QString AccountProfileStore::initial(const std::optional<QString> &displayName, const QString &email)
{
    const QString source = displayName.value_or(email);
    if (source.isEmpty())
        return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, source);
    const qsizetype end = graphemes.toNextBoundary();
    return source.left(end > 0 ? end : 1).toUpper();
}

void AccountProfileStore::update(const std::optional<QString> &firstName, const std::optional<QString> &lastName,
                                 const std::optional<QString> &photoURL)
{
    m_firstName = firstName;
    m_lastName = lastName;
    Q_EMIT namesChanged();

    const QUrl url = usablePhotoURL(photoURL);
    {
        UserDefaults::Batch batch(m_defaults);
        using namespace settingspagessettings;
        storeOrRemove(m_defaults, kProfileFirstName, firstName);
        storeOrRemove(m_defaults, kProfileLastName, lastName);
        storeOrRemove(m_defaults, kProfilePhotoURL, url.isEmpty() ? std::nullopt : std::optional<QString>(*photoURL));
    }
    if (url == m_photoURL && !m_photo.isNull())
        return; // the same photo, loaded: nothing changes, nothing is fetched
    if (url != m_photoURL) {
        m_photoURL = url;
        Q_EMIT photoURLChanged(url);
        setPhoto(QImage());
    }
    showKeptPhoto(url);
}

void AccountProfileStore::clear()
{
    update(std::nullopt, std::nullopt, std::nullopt);
    if (!m_photoFile.isEmpty()) [[maybe_unused]]
        const QFuture<bool> removing = QtConcurrent::run(&m_files,
                                                         [file = m_photoFile] { return QFile::remove(file); });
}

QImage AccountProfileStore::decodePhoto(const QByteArray &body)
{
    if (body.isEmpty() || body.size() > kMaxPhotoBytes)
        return {};
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(int(4LL * kMaxPhotoSide * kMaxPhotoSide / (1024 * 1024)) + 1); // megabytes
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPhotoSide || size.height() > kMaxPhotoSide)
        return {};
    return reader.read();
}

QImage AccountProfileStore::readPhotoFile(const QString &path)
{
    const std::optional<QByteArray> photo = regularfile::read(path, kMaxPhotoBytes).bytes;
    return photo ? decodePhoto(*photo) : QImage();
}

void AccountProfileStore::showKeptPhoto(const QUrl &url)
{
    if (url.isEmpty() || m_readingURL == url || m_loadingURL == url)
        return;
    const auto cachedFor = m_defaults.string(settingspagessettings::kProfileCachedPhotoURL.name);
    if (m_photoFile.isEmpty() || !cachedFor || *cachedFor != url.toString(QUrl::FullyEncoded)) {
        loadPhotoIfNeeded();
        return;
    }
    m_readingURL = url;
    startDetached(readKept(QPointer<AccountProfileStore>(this), url),
                  QStringLiteral("[AccountProfileStore] kept photo"));
}

QCoro::Task<void> AccountProfileStore::readKept(QPointer<AccountProfileStore> self, QUrl url)
{
    QFuture<QImage> reading = QtConcurrent::run(&self->m_files, &AccountProfileStore::readPhotoFile, self->m_photoFile);
    const QImage image = co_await reading;
    if (!self)
        co_return;
    self->m_readingURL.clear();
    if (self->m_photoURL != url || !self->m_photo.isNull())
        co_return;
    if (image.isNull())
        self->loadPhotoIfNeeded();
    else
        self->setPhoto(image);
}

QCoro::Task<void> AccountProfileStore::writeKept(QPointer<AccountProfileStore> self, QUrl url, QByteArray body)
{
    QFuture<bool> writing = QtConcurrent::run(&self->m_files, &writePhotoFile, self->m_photoFile, body);
    const bool written = co_await writing;
    // The address is named only once its file is there.
    if (self && written)
        settings::write(self->m_defaults, settingspagessettings::kProfileCachedPhotoURL,
                        url.toString(QUrl::FullyEncoded));
}

void AccountProfileStore::loadPhotoIfNeeded()
{
    if (m_photoURL.isEmpty() || !m_fetch || m_loadingURL == m_photoURL)
        return;
    m_loadingURL = m_photoURL;
    startDetached(download(QPointer<AccountProfileStore>(this), m_fetch, m_photoURL),
                  QStringLiteral("[AccountProfileStore] photo"));
}

QCoro::Task<void> AccountProfileStore::download(QPointer<AccountProfileStore> self, PhotoFetcher fetch, QUrl url)
{
    // The answer is kept in a shared object and awaited as a plain statement:
    // no temporary of the awaited expression outlives it.
    auto answer = std::make_shared<PhotoAnswer>();
    bool answered = false;
    try {
        QCoro::Task<PhotoAnswer> request = fetch(url);
        *answer = co_await std::move(request);
        answered = true;
    } catch (const std::exception &) {
        // A transport error: the avatar keeps its letter.
    }
    QImage image;
    if (answered && answer->status == 200 && answer->body.size() <= kMaxPhotoBytes) {
        QFuture<QImage> decoded = QtConcurrent::run([answer] { return decodePhoto(answer->body); });
        image = co_await decoded;
    }
    if (!self)
        co_return;
    if (!image.isNull() && self->m_photoURL == url)
        self->keepPhoto(url, image, answer->body);
    self->m_loadingURL.clear();
}

void AccountProfileStore::keepPhoto(const QUrl &url, const QImage &photo, const QByteArray &body)
{
    setPhoto(photo);
    if (m_photoFile.isEmpty())
        return;
    startDetached(writeKept(QPointer<AccountProfileStore>(this), url, body),
                  QStringLiteral("[AccountProfileStore] keep photo"));
}

void AccountProfileStore::setPhoto(const QImage &photo)
{
    if (photo.isNull() && m_photo.isNull())
        return;
    m_photo = photo;
    Q_EMIT photoChanged();
}

#include "moc_AccountProfileStore.cpp"
