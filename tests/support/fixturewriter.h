#pragma once

#include <QString>
#include <QStringList>

/// Fixture files written by one ExifTool run, one command per kind of file:
/// every ExifTool start costs a good part of a second, which a run per file
/// would spend over and over.
class FixtureWriter final
{
public:
    /// Adds test images at the paths, into which the arguments are written.
    void add(const QStringList &paths, const QStringList &arguments);
    /// Adds the files that hold text the program reads, in the folder: one of
    /// each format (photo.jpg, .png, .tif, .webp) with a title in two
    /// languages, a two-line description, a keyword and a Windows title, and
    /// legacy.jpg, whose IPTC is in a legacy code page, which saving converts.
    /// Gives their paths.
    QStringList add_described(const QString &folder);
    /// Creates the images and runs ExifTool once for all the commands. Gives
    /// what went wrong: empty when every command updated all its files.
    QString write() const;

private:
    QStringList m_images;
    QStringList m_arguments;
    QString m_expected_output;
};
