#pragma once
// The catalogue file QC.txt in the program folder, its working copy
// QC_backup.txt and the old versions in the backup folder. QC.txt is never
// lost or left half written: a change writes the working copy, keeps the old
// file in the backup folder and then renames the working copy over QC.txt in
// one step.

#include "quality/sampletype.h"

#include <QString>
#include <vector>

struct CatalogueFiles {
    QString Catalogue;   // AppDir + "QC.txt"
    QString WorkingCopy; // AppDir + "QC_backup.txt"
    QString BackupDir;   // with a trailing "/"
};
CatalogueFiles CatalogueFilesIn(const QString& appDir, const QString& backupDir);

// A larger file is not a catalogue; it is not read.
constexpr qint64 kMaxCatalogueBytes = 16 * 1024 * 1024;

// Creates an empty catalogue unless the file exists. Throws EInOutError.
void CreateCatalogueIfMissing(const QString& fileName);

// Reads the catalogue, damage included (see ParseCatalogue). Throws
// EInOutError when the file cannot be read or is too large.
CatalogueText ReadCatalogueFile(const QString& fileName);

// Throws EInOutError naming the damage, if any.
void RequireWhole(const CatalogueText& text, const QString& fileName);

// Reads a catalogue that must be whole: damage throws EInOutError as well.
// Selecting and changing types use it, so that a change never writes back a
// catalogue smaller than the file.
std::vector<SampleType> ReadWholeCatalogue(const QString& fileName);

// Puts the records in place of the catalogue and returns the backup's name:
// 1. writes them to the working copy; a failed write leaves everything else
//    as it was;
// 2. keeps the current catalogue as BackupDir + "QC_" + timeStamp + ".txt",
//    or "QC_<timeStamp>_2.txt" and so on when that name is taken;
// 3. renames the working copy over the catalogue.
// A failure throws EInOutError saying what failed; the catalogue is then the
// old one and the working copy holds the new one.
QString ReplaceCatalogue(const CatalogueFiles& files, const std::vector<SampleType>& records,
                         const QString& timeStamp);
