/*
 * Looks up the sample type that a record made on the command line is to carry. RecordTypeOf does
 * nothing without --type; otherwise it settles the catalogue's path through RecordCatalogue and
 * hands it with the name to FindRecordType. Errors in reading the catalogue and an unknown name
 * both leave FindRecordType as RecordTypeError.
 */
#include "cli/resulttype.h"

#include "base/appdirs.h"
#include "cli/cliargs.h"
#include "quality/catalogueedit.h"
#include "quality/cataloguefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The window's program file: beside quarvex-cli when installed, in the
// build tree's app/ folder next to cli/.
QString WindowProgramPath() {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + QStringLiteral("/quarvex");
    const QString built = QDir::cleanPath(dir + QStringLiteral("/../app/quarvex"));
    // The build tree's path is taken only when it exists and the installed one does not; with
    // neither present the installed path is returned.
    return QFileInfo::exists(beside) || !QFileInfo::exists(built) ? beside : built;
}

} // namespace

QString RecordCatalogue(const CliArgs& args) {
    if (args.Has("catalogue")) return args.Text("catalogue");
    // the window's folders are those of the program named "quarvex"
    const QString name = QCoreApplication::applicationName();
    // ResolveAppDirs has to run while the borrowed name is set; the program's own name is put back
    // straight after, since the application name is global to the process.
    QCoreApplication::setApplicationName(QStringLiteral("quarvex"));
    const AppDirs dirs = ResolveAppDirs(WindowProgramPath());
    QCoreApplication::setApplicationName(name);
    return CatalogueFilesIn(dirs.AppDir, dirs.BackupDir).Catalogue;
}

std::optional<SampleType> RecordTypeOf(const CliArgs& args) {
    if (!args.Has("type")) return std::nullopt;
    return FindRecordType(RecordCatalogue(args), args.Text("type"));
}

SampleType FindRecordType(const QString& catalogue, const QString& name) {
    std::vector<SampleType> records;
    try {
        records = ReadWholeCatalogue(catalogue);
    } catch (const std::exception& e) {
        throw RecordTypeError(QString("the type \"%1\" cannot be looked up: %2")
                                  .arg(name, QString::fromStdString(e.what()))
                                  .toStdString());
    }
    // The pointer refers into the local vector, so the record is returned by value.
    const SampleType* type = FindLast(records, name);
    if (!type)
        throw RecordTypeError(
            QString("the catalogue %1 holds no type \"%2\"").arg(catalogue, name).toStdString());
    return *type;
}
