#include "account/views/LoginSeaVideo.h"

#include "account/views/GlassStyle.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {
const QString kUnavailable = QStringLiteral(
    "The sign-in page shows its still picture: its video library could not be loaded");
} // namespace

LoginSeaVideo::LoginSeaVideo(bool reduceMotion, QWidget *parent)
    : LoginSeaVideo(reduceMotion, videoPath(), defaultModuleFiles(), parent)
{}

LoginSeaVideo::LoginSeaVideo(bool reduceMotion, const QString &video, QStringList moduleFiles, QWidget *parent)
    : QWidget(parent),
      m_module(std::move(moduleFiles), QStringLiteral("[LoginSeaVideo]"), kUnavailable + QLatin1Char(':'))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (reduceMotion || video.isEmpty())
        return;
    const auto make = reinterpret_cast<SeaVideo::Make>(m_module.resolve(SeaVideo::kMakeSymbol));
    if (!make) {
        m_videoError = QStringLiteral("%1 (%2)").arg(kUnavailable, m_module.error());
        return;
    }
    m_player.reset(make(this, video));
}

QStringList LoginSeaVideo::defaultModuleFiles()
{
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/vantorix_sea_video.so")};
}

LoginSeaVideo::~LoginSeaVideo() = default;

QString LoginSeaVideo::videoPath()
{
    const QString path = QCoreApplication::applicationDirPath()
        + QStringLiteral("/../share/vantorix/LoginUnderSea.mp4");
    return QFileInfo::exists(path) ? path : QString();
}

bool LoginSeaVideo::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

void LoginSeaVideo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    static const QImage still(QStringLiteral(":/vantorix/LoginUnderSea.png"));
    if (!still.isNull()) {
        p.drawImage(rect(), still.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        return;
    }
    // Without the picture: a sea of the page's blue, deeper towards the bottom.
    QLinearGradient sea(0, 0, 0, height());
    sea.setColorAt(0, glass::pageBlue().lighter(115));
    sea.setColorAt(1, glass::pageBlue().darker(180));
    p.fillRect(rect(), sea);
}

void LoginSeaVideo::showEvent(QShowEvent *)
{
    if (m_player)
        m_player->play();
}

void LoginSeaVideo::hideEvent(QHideEvent *)
{
    if (m_player)
        m_player->pause();
}

void LoginSeaVideo::resizeEvent(QResizeEvent *)
{
    if (QWidget *video = m_player ? m_player->widget() : nullptr)
        video->setGeometry(rect());
}

#include "moc_LoginSeaVideo.cpp"
