/*
 * Reworks the child widgets of Qt's own file dialog and replaces its way of confirming a choice.
 * The constructor runs initWidgets(), which looks up the parts and wires them. From then on a
 * change of the current item leads to onFilesSelected(), which writes the picked names into the
 * field, and confirming leads to onChoosed(). Both rely on selectedFiles(), which checks the base
 * class's list against the disk.
 */
#include "ZUVFileDialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

ZUVFileDialog::ZUVFileDialog(QWidget* parent) : QFileDialog(parent, tr("Select File"), QString(), QString())
{
    initWidgets();
}

ZUVFileDialog::~ZUVFileDialog() = default;

void ZUVFileDialog::initWidgets()
{
    resize(600, 400);
    setMinimumSize(600, 400);
    setFileMode(QFileDialog::ExistingFiles);
    setOption(QFileDialog::DontResolveSymlinks, true);
    // The lookups below need Qt's widget-based dialog; a native one has no such child widgets to
    // find.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    for (const char* name : {"listView", "treeView"}) {
        if (auto* view = findChild<QAbstractItemView*>(name)) {
            view->setDragEnabled(false);
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }
    setLabelText(QFileDialog::LookIn, tr("Look in:"));
    setLabelText(QFileDialog::Reject, tr("Cancel"));
    setLabelText(QFileDialog::FileName, tr("File name:"));
    setLabelText(QFileDialog::FileType, tr("File type:"));
    m_nameField = findChild<QLineEdit*>("fileNameEdit");
    if (m_nameField)
        m_nameField->setReadOnly(true);
    if (auto* box = findChild<QDialogButtonBox*>()) {
        const QObjectList children = box->children();
        if (children.size() > 1)
            m_acceptButton = qobject_cast<QPushButton*>(children.at(1));
        disconnect(box, SIGNAL(accepted()), this, SLOT(accept()));
        // onChoosed() takes the place of accept(), so that confirming is subject to its existence
        // check.
        connect(box, &QDialogButtonBox::accepted, this, &ZUVFileDialog::onChoosed, Qt::DirectConnection);
    }
    connect(this, &QFileDialog::currentChanged, this, &ZUVFileDialog::onFilesSelected, Qt::QueuedConnection);
    if (m_nameField)
        connect(this, &QFileDialog::directoryEntered, m_nameField, &QLineEdit::clear, Qt::QueuedConnection);
}

QStringList ZUVFileDialog::selectedFiles() const
{
    QStringList existing;
    for (const QString& path : QFileDialog::selectedFiles()) {
        const QFileInfo info(path);
        // A path with a trailing slash, such as "/data/", has an empty fileName() and is left out.
        if (info.exists() && !info.fileName().isEmpty())
            existing << path;
    }
    return existing;
}

void ZUVFileDialog::onChoosed()
{
    if (!selectedFiles().isEmpty()) {
        // Called on QDialog directly, so the checks in QFileDialog::accept() do not run.
        QDialog::accept();
        return;
    }
    if (m_nameField) {
        // Without the dialog's own completion re-selecting the vanished names.
        const QSignalBlocker blocker(m_nameField);
        m_nameField->clear();
    }
}

void ZUVFileDialog::onFilesSelected()
{
    const QStringList files = selectedFiles();
    QStringList names;
    // Picking a.txt and b.txt gives "a.txt" "b.txt"; the quotes keep names with spaces apart.
    for (const QString& path : files)
        names << QString("\"%1\"").arg(QFileInfo(path).fileName());
    if (m_nameField)
        m_nameField->setText(names.join(' '));
    if (files.isEmpty() && m_acceptButton)
        m_acceptButton->setEnabled(false);
}
