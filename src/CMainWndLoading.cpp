// The loading overlay: a half-transparent layer over the work area with
// either a spinner and a message or a ring showing a percentage.
#include "CMainWnd.h"

#include "Loading.h"
#include "Public/TolvBase/TolvBase.h"
#include "RingsProgressbar.h"
#include "WebPage/PreviewPage.h"
#include "CMainWndForm.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kLayerShownSheet[] = "border-radius:10px;background-color: rgba(0, 0, 0, 80);";
const char kLayerHiddenSheet[] = "background-color: transparent;";

} // namespace

void CMainWnd::initLoadingLayer()
{
    // Made after the form, so the layer lies above the form's widgets.
    m_pLoadingLayer = new QWidget(this);
    m_pLoadingLayer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_LoadingLayout = new QHBoxLayout(m_pLoadingLayer);

    m_LoadWrapWidget = new QWidget;
    m_LoadWrapWidget->setObjectName(QStringLiteral("LoadWrap"));
    m_LoadWrapWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_LoadWrapWidget->setStyleSheet(QStringLiteral("QWidget#LoadWrap{background-color: transparent;}"));
    m_LoadWrapLayout = new QVBoxLayout(m_LoadWrapWidget);

    m_LoadMsgWidget = new QWidget;
    m_LoadMsgWidget->setObjectName(QStringLiteral("LoadMsgWidget"));
    m_LoadMsgWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_LoadMsgWidget->setContentsMargins(10, 0, 20, 0);
    m_LoadMsgWidget->setStyleSheet(
        QStringLiteral("QWidget#LoadMsgWidget{border-radius:10px;background-color: rgba(0, 0, 0, 200);}"));
    m_LoadMsgLayout = new QHBoxLayout(m_LoadMsgWidget);
    m_loadMovie = new Loading;
    m_loadMovie->setDotCount(10);
    m_loadMovie->setMaxDiameter(10);
    m_loadMovie->setMinDiameter(2);
    m_loadMovie->setFixedSize(50, 50);
    m_loadMovie->setDotColor(QColor(250, 250, 250));
    m_LoadMsgLabel = new QLabel;
    m_LoadMsgLabel->setObjectName(QStringLiteral("LoadMsg"));
    m_LoadMsgLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_LoadMsgLabel->setStyleSheet(
        QStringLiteral("QLabel#LoadMsg{color:#efefef; font-size:14px; background-color: transparent;}"));
    m_LoadMsgLayout->addWidget(m_loadMovie);
    m_LoadMsgLayout->addWidget(m_LoadMsgLabel);

    m_LoadRingWidget = new QWidget;
    m_LoadRingWidget->setObjectName(QStringLiteral("LoadRing"));
    m_LoadRingWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_LoadRingWidget->setStyleSheet(QStringLiteral("QWidget#LoadRing{background-color: transparent;}"));
    m_LoadRingLayout = new QHBoxLayout(m_LoadRingWidget);
    m_RingsProgressbar = new RingsProgressbar;
    m_RingsProgressbar->setFixedSize(200, 200);
    m_LoadRingLayout->addWidget(m_RingsProgressbar);

    m_LoadWrapLayout->addWidget(m_LoadMsgWidget);
    m_LoadWrapLayout->addWidget(m_LoadRingWidget);
    m_LoadingLayout->addStretch();
    m_LoadingLayout->addWidget(m_LoadWrapWidget);
    m_LoadingLayout->addStretch();
    m_pLoadingLayer->hide();
}

void CMainWnd::showLoading(bool isShow, QString msg, int type)
{
    if (!isShow) {
        if (type != 1)
            m_loadMovie->stopLoading();
        m_pLoadingLayer->setStyleSheet(QString::fromLatin1(kLayerHiddenSheet));
        m_pLoadingLayer->hide();
        return;
    }
    const bool ring = type == 1;
    m_LoadMsgWidget->setVisible(!ring);
    m_LoadRingWidget->setVisible(ring);
    m_RingsProgressbar->setPersent(0);
    if (ring) {
        m_loadMovie->stopLoading();
    } else {
        m_LoadMsgLabel->setText(msg.isEmpty() ? QStringLiteral("正在加载") : msg);
        m_loadMovie->startLoading();
    }
    // The layer covers the work pages wherever the window's layout put them.
    m_pLoadingLayer->setGeometry(QRect(ui->tabContainer->mapTo(this, QPoint(0, 0)), ui->tabContainer->size()));
    m_pLoadingLayer->setStyleSheet(QString::fromLatin1(kLayerShownSheet));
    m_pLoadingLayer->show();
    m_pLoadingLayer->raise();
}

// Until the live page has read the meeting it shows its own placeholder
// title: the overlay stays until the page says it has loaded (which hides
// it), but a page that never does keeps it no longer than a request may take.
void CMainWnd::holdLoadingForLivePage()
{
    if (!m_LivePageLoadLimit) {
        m_LivePageLoadLimit = new QTimer(this);
        m_LivePageLoadLimit->setSingleShot(true);
        connect(m_LivePageLoadLimit, &QTimer::timeout, this, [this] {
            // A page left meanwhile has nothing of this wait on screen.
            if (ui->stackedRealTimeConf->currentIndex() != 2)
                return;
            qWarning() << "the live page did not load in time";
            showLoading(false, QString(), 0);
            ui->labRealTimeConfStartTip->setText(QStringLiteral("会议内容加载超时"));
            ui->labRealTimeConfStartTip->setStyleSheet(QStringLiteral("QLabel#labRealTimeConfStartTip{color:red;}"));
        });
        connect(m_RealTimeConfStartPreviewPage, &PreviewPage::sign_jsmessage, m_LivePageLoadLimit,
                [this](const QString &type) {
                    if (type == QLatin1String("loaded"))
                        m_LivePageLoadLimit->stop();
                });
    }
    m_LivePageLoadLimit->start(TolvBase::pageTimeout());
}
