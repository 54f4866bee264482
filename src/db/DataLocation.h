#pragma once

#include <QString>

namespace quorin::db {

// What decides where the program's files are, gathered by programFolderFacts(); the rule itself
// (dataFilePathFor, shippedFilePathFor) reads nothing from the disk, so it can be tested as a table.
struct ProgramFolderFacts {
    QString programDir;             // the folder of the running program
    bool dataFolderExists = false;  // data/ beside the program
    bool programDirWritable = false;
    // The program was put there by an install: <programDir>/../share/quorin exists. Counted apart
    // from writability because root can write /usr/bin, and must not keep its data there.
    bool insideInstallTree = false;
    QString userDataDir;            // the user's data folder for Quorin, e.g. ~/.local/share/Quorin
};

enum class DataPlacement {
    BesideProgram, // build tree, `make run`'s folder, a copied (portable) program folder
    UserFolder,    // installed: the program folder is not the user's to write
};

// data/ beside the program wins when it exists (data already kept there stays in use); an
// installed program keeps its data in the user's folder; otherwise a writable program folder
// keeps it beside the program.
DataPlacement dataPlacementFor(const ProgramFolderFacts &facts);
// data/data.mdb in the chosen folder.
QString dataFilePathFor(const ProgramFolderFacts &facts);
// A read-only file that ships with the program (the help): the install's share/quorin/ for an
// installed program, beside the program otherwise.
QString shippedFilePathFor(const ProgramFolderFacts &facts, const QString &fileName);

// The facts of the running program (needs the application object) and the user's data folder.
ProgramFolderFacts programFolderFacts();
// The rule applied to the running program.
QString locateDataFile();
QString locateShippedFile(const QString &fileName);

} // namespace quorin::db
