#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

// Deleting a local recording from the disk: its folder with the recorder's temporary files, the
// playable files, unfinished outputs, marks and the conversion lock, and its entry among the
// recordings a later start converts. A folder is touched only where it lies directly inside one
// of the recordings roots, for its path comes from the database. While the transcoder converts
// the recording (it holds the lock) nothing is removed; once the removal holds the lock, no new
// conversion of it starts.
class RecordingRemoval {
public:
    RecordingRemoval(const QString& path, const QStringList& roots);

    // The folders recordings are made in: the default one and the one the settings chose last.
    static QStringList roots();

    // The transcoder converts this recording now.
    bool converting() const { return m_converting; }
    // The recording's folder, empty when the path does not lie in a recording folder of a root.
    QString folder() const { return m_folder; }
    // Removes the recording: the whole folder when no row in `listed` names a file in it, else only
    // this recording's own files and its segment of the temporary files. False (and nothing
    // removed) while it converts or lies elsewhere.
    bool remove(const QStringList& listed);

private:
    QString m_path, m_folder;
    std::unique_ptr<QLockFile> m_lock;
    bool m_converting = false;
};
