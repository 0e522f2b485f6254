#pragma once

#include <QString>
#include <QtGlobal>

/// What could be seen around a photo whose write failed: ExifTool says only
/// what step went wrong ("Error creating file"), never why, and one message
/// can mean a full disk or a read-only folder.
struct WriteFailureFacts {
    /// The photo and its folder are still there.
    bool file_there = true;
    bool folder_there = true;
    /// The user may create files in the photo's folder (where ExifTool puts
    /// the new copy of the photo before it replaces the photo).
    bool folder_writable = true;
    /// Room left on the photo's disk, in bytes; -1: not known.
    qint64 free_bytes = -1;
    /// The disk has room but no free file entries left (inodes).
    bool no_free_entries = false;
    /// The photo's size, which its new copy needs and a little more.
    qint64 file_size = 0;
};

/// Looks at the photo, its folder and its disk right after a failed write.
WriteFailureFacts write_failure_facts(const QString &path);

/// Why a write failed, in plain words the user can act on, from what
/// ExifTool said and what was seen around the photo. ExifTool's own text is
/// for the details, not for these words. Every sentence ends by saying
/// that nothing was written.
QString write_failure_reason(const QString &exiftool_said, const WriteFailureFacts &facts);

/// The full disk in words: the new copy of the photo needs more than the
/// photo's `size`, and `free_bytes` are left.
QString disk_full_reason(qint64 size, qint64 free_bytes);

/// True when another process has the file open now, as an ExifTool writing
/// it holds its temporary file; false when none has, or when this system
/// cannot tell (it sees only the user's own processes unless run as an
/// administrator).
bool file_in_use(const QString &path);

/// Why a photo is not written while ExifTool's temporary file `temporary`
/// beside it is open in another program: that program is writing the photo.
QString written_elsewhere_reason(const QString &temporary);

/// The same, for the row of a photo that another program was writing when it
/// was read: Save looks again when it comes to the photo.
QString written_elsewhere_when_read_reason(const QString &temporary);
