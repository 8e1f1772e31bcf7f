#pragma once

// Shared helpers of the meeting UI: style sheets, window placement, click debounce, display
// texts, small image operations and the red dot badge. Main (GUI) thread only.

#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <functional>
#include <string>

class QGraphicsEffect;
class QObject;
class QPainter;
class QWidget;

// Style sheets.
const QMap<QString, QString>& ThemeSheetMap();
QString ReadQssFile(const QString& path);
void ReplaceTheme(QString& sheet);
QString ScaleSheet(const QString& sheet, int dpi);
void ReloadStyleSheet(QWidget* widget, const QString& sheetFile, int dpi);
void handleDPIChanged(QWidget* widget, int dpi);
void updateStyle(QWidget* widget);
void updateWidget(QWidget* widget);

// Window placement and windows.
void setWidgetCenter(QWidget& widget, QWidget* parent, int x, int y);
void setWidgetCenter(QWidget* widget, QWidget* parent);
void setWidgetCenter(QWidget* widget);
void setDialogCenter(QWidget* dialog, QWidget* parent);
// Top-left corner that centres a w x h window in area (the same maths as setWidgetCenter).
QPoint centredTopLeft(const QRect& area, int w, int h);
void checkWidgetInsideScreen(QWidget* widget);
// The position checkWidgetInsideScreen moves a window with geometry g to inside area a.
QPoint insideScreenPosition(const QRect& g, const QRect& a);
void checkInsideScreen(QWidget* widget);
void setWidgetForeground(QWidget* widget);
void CloseModalWindow();
QPixmap getWindowThumbnail(unsigned long long windowId);
bool isWin7AeroDisabled();

// Timing.
qint64 GetTickCount();
// Replaces the clock behind GetTickCount (null restores the system clock); for tests.
void SetTickCountSource(std::function<qint64()> source);
bool isFastClick(QObject* obj, int delayMs);
void await(int ms);

// Text.
bool isDigitStr(const QString& text);
QString formatMeeingNumber(const QString& number, const QString& separator);
std::string formatDobleValue(double value, int digits);
QString ElidedText(QWidget* widget, const QString& text);
// A tool tip that shows `text` as it is: a name or title that looks like markup is not rendered.
QString PlainToolTip(const QString& text);
QString GetNetworkQuality(int level);
QDateTime String2Datetime(const QString& text);
std::wstring utf8_to_unicode(const char* text);
std::wstring char_to_unicode(const char* text);
std::string unicode_to_utf8(const wchar_t* text);
bool isValidUrl(const QString& url);

// Images and decoration.
QPixmap loadPixmap(const QString& path);
// The picture of PNG data through libpng (for files Qt's reader refuses); null when it gives nothing.
QImage imageFromPng(const QByteArray& bytes);
QPixmap stitchPixmap(const QPixmap& base, const QPixmap& overlay);
bool IsImageAllWhite(const QString& path);
QImage applyEffectToImage(const QImage& image, QGraphicsEffect* effect, int extent);
// Paints into `target` the rectangle `part` of `picture` as it stands once scaled to cover `covered`
// (aspect kept by expanding, fast transformation, top left corners together), scaling as it paints:
// a widget draws its share of a window-sized background from the small picture, keeping no copy
// of the window's size.
void drawPartOfCovering(QPainter& painter, const QRect& target, const QImage& picture, const QSize& covered,
                        const QRect& part);
void SetDropShadowEffect(QWidget* widget, int radius);
void ShowRedDot(QWidget* widget, int size, int x, int y);
void HideRedDot(QWidget* widget);

// Files.
bool isFileNeedUpdate(const QString& path);
