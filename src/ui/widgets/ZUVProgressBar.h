#pragma once

#include <QPixmap>
#include <QProgressBar>

class ZUVProgressBarPrivate;

// Themed progress bar: a plain thin bar or a composite transfer item (icon, two texts with the
// "%p" placeholder, start/stop and delete buttons); outcome and run state for the style sheet.
// Main thread.
class ZUVProgressBar : public QProgressBar {
    Q_OBJECT
    Q_PROPERTY(QPixmap icon READ icon WRITE setIcon)
    Q_PROPERTY(State state READ state WRITE setState)
    Q_PROPERTY(Style style READ style WRITE setStyle)
    Q_PROPERTY(Result result READ result WRITE setResult)
    Q_PROPERTY(QString majorInfo READ majorInfo WRITE setMajorInfo)
    Q_PROPERTY(QString minorInfo READ minorInfo WRITE setMinorInfo)
public:
    enum Style { Simple, ComplexR, ComplexS };
    Q_ENUM(Style)
    enum Result { Success, Warning, Danger };
    Q_ENUM(Result)
    enum State { Started, Stoped, Finished };
    Q_ENUM(State)

    explicit ZUVProgressBar(QWidget* parent = nullptr);
    ~ZUVProgressBar() override;

    QPixmap icon() const;
    void setIcon(const QPixmap& icon);
    State state() const;
    void setState(State state);
    Style style() const;
    void setStyle(Style style);
    Result result() const;
    void setResult(Result result);
    QString majorInfo() const;
    void setMajorInfo(const QString& text);
    QString minorInfo() const;
    void setMinorInfo(const QString& text);

signals:
    void started();
    void stoped();
    void deleted();

public slots:
    void reset();
    void setValue(int value);
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setRange(int minimum, int maximum);

protected slots:
    void onClicked();
    void onValueChanged(int value);

private:
    friend class ZUVProgressBarPrivate;
    ZUVProgressBarPrivate* d;
};
