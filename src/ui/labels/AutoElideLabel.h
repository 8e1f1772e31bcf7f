#pragma once

#include <QLabel>

// Plain-text label that keeps its full text (eliding is a no-op by design). Main thread.
class AutoElideLabel : public QLabel {
    Q_OBJECT
public:
    explicit AutoElideLabel(QWidget* parent = nullptr);
    static QString elideText(const QString& text, const QString& suffix, int width);

public slots:
    void setText(const QString& text);
    void setTextEx(const QString& text, QString& suffix);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_fullText;
    QString m_suffix;
};
