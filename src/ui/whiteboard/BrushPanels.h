#pragma once

#include <QColor>
#include <QList>

#include "base/ZUVDialogExt.h"
#include "widgets/ZUVWidget.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QToolButton;

// The pop-up panels of the board's tool settings: each choice is a checkable button of an
// exclusive group whose id is the value. Main thread.

// The twelve board colours (0xRRGGBB), four per row.
const QList<int>& boardColors();
// The pop-ups' shared window set-up: translucent, frameless tool tips.
void popupWindow(QWidget* w);

class PenSettingsPanel : public ZUVWidget {
    Q_OBJECT
public:
    explicit PenSettingsPanel(QWidget* parent = nullptr);

    void onPenTypeChanged(int mode);
    void onPenWidthChanged(int width);
    void onPenColorChanged(const QColor& color);
    void resetPenType();

    // The checked id of each group, -1 when none.
    int checkedType() const;
    int checkedWidth() const;
    int checkedColor() const;
    QButtonGroup* typeGroup() const { return m_types; }
    QButtonGroup* widthGroup() const { return m_widths; }

signals:
    void typeSelected(int type);
    void widthSelected(int width);
    void colorSelected(QColor color);

private:
    QButtonGroup* m_types;
    QButtonGroup* m_widths;
    QButtonGroup* m_colors;
};

class FontSettingsPanel : public ZUVWidget {
    Q_OBJECT
public:
    explicit FontSettingsPanel(QWidget* parent = nullptr);

    void onFontSizeChanged(int size);
    void onFontColorChanged(const QColor& color);
    int checkedSize() const;
    int checkedColor() const;

signals:
    void sizeSelected(int size);
    void colorSelected(QColor color);

private:
    QButtonGroup* m_sizes;
    QButtonGroup* m_colors;
};

class BrushDeletePanel : public ZUVWidget {
    Q_OBJECT
public:
    explicit BrushDeletePanel(QWidget* parent = nullptr);

    void setClearVisible(bool visible);
    bool isClearVisible() const;
    void onEraserSizeChanged(int) {}
    // The size of the eraser checked, -1 when none.
    int checkedSize() const;
    void initWidget();

signals:
    void clear();
    void selected(int size);

public slots:
    void on_toolButtonClear_clicked();
    void on_toolButtonSmallEraser_clicked();
    void on_toolButtonMiddleEraser_clicked();
    void on_toolButtonBigEraser_clicked();

private:
    void pickEraser(const char* name);
    QToolButton* m_clear;
    QLabel* m_line;
    QButtonGroup* m_group;
};

// Asks before the board is cleared; its box switches the question off (Prompt/BrushClear).
class BrushClearPromptDlg : public ZUVDialogExt {
    Q_OBJECT
public:
    explicit BrushClearPromptDlg(QWidget* parent);

public slots:
    void on_pushButtonYes_clicked();
    void on_pushButtonNo_clicked();
    void on_checkBoxNotShowAgain_clicked(bool checked);

private:
    QCheckBox* m_notAgain;
};
