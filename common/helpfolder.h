#ifndef HELPFOLDER_H
#define HELPFOLDER_H

#include <QString>

// Where the local help pages of a language live: "doc/zh_CN/" for language 1,
// "doc/en_US/" for every other value, under the working directory, or beside the
// program when the working directory has no such folder (started from elsewhere),
// or in the program's data folder (an installed program, see ProgramFiles).
namespace HelpFolder {

QString locate(quint8 language);

// The folder as a file URL ending in "/", ready to have a page name appended.
QString folderUrl(const QString &folder);

} // namespace HelpFolder

#endif
