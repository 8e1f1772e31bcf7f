#include "HintHelper.h"

#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>

#include "BrushCallbacks.h"
#include "QBrushHelper.h"

// The picture is drawn in white; red keeps it seen on the white board.
QPixmap HintHelper::tintedPicture()
{
    const QPixmap picture = QPixmap(QStringLiteral(":/res/whiteboard/whiteboard_hint.png"))
                                .scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (picture.isNull()) return picture;
    QPixmap tinted(picture.size());
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), QColor(Qt::red));
    painter.end();
    return tinted;
}

HintHelper* HintHelper::shareInstance()
{
    static HintHelper* instance = new HintHelper();
    return instance;
}

void HintHelper::showHint()
{
    if (m_alreadyShown || !QBrushTouchDelegate::shareInstance()->isTouchAllowed()) return;
    if (!m_view || m_view->isHidden()) return;
    m_alreadyShown = true;
    // Over the drawing surface, in its parent: the surface is a native window of its own.
    QWidget* host = m_view->parentWidget() ? m_view->parentWidget() : m_view.data();
    const QPoint centre = m_view->geometry().center() - (host == m_view ? m_view->pos() : QPoint());

    // Filled with the board's colour: nothing see-through lies under a native window here.
    const QString board = QBrushHelper::boardColor().name();
    auto* label = new QLabel(tr("You can draw on the whiteboard now"), host);
    label->setObjectName("brushHintLabel");
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Thin);
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: rgb(191, 191, 191); background: %1; border: none; }").arg(board));
    // 200 wide, or as wide as a longer translation needs.
    const int width = std::max(200, label->sizeHint().width());
    label->setGeometry(centre.x() - width / 2, centre.y() + 60 - 20, width, 40);

    auto* image = new QLabel(host);
    image->setObjectName("brushHintImage");
    image->setStyleSheet(QStringLiteral("QLabel { background: %1; border: none; }").arg(board));
    image->setPixmap(tintedPicture());
    image->setAlignment(Qt::AlignCenter);
    image->setGeometry(centre.x() - 30, centre.y() - 30, 60, 60);

    // Native windows of their own, so they stack above the surface the render thread draws into.
    label->setAttribute(Qt::WA_NativeWindow);
    image->setAttribute(Qt::WA_NativeWindow);
    label->show();
    image->show();
    label->raise();
    image->raise();
    m_label = label;
    m_image = image;
    QTimer::singleShot(kShownMs, label, [label, image = QPointer<QLabel>(image)] {
        label->hide();
        label->deleteLater();
        if (image) {
            image->hide();
            image->deleteLater();
        }
    });
}
