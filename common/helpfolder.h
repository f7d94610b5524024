#ifndef HELPFOLDER_H
#define HELPFOLDER_H

#include <QString>

// Where the local help pages of a language live: "doc/zh_CN/" for language 1,
// "doc/en_US/" for every other value, beside the program, else in the program's
// data folder (an installed program, see ProgramFiles). Never under the working
// directory: pages are shipped with the program, not found where it was started.
// When neither has the folder, the one beside the program is named.
namespace HelpFolder {

QString locate(quint8 language);

// The folder as a file URL ending in "/", ready to have a page name appended.
QString folderUrl(const QString &folder);

} // namespace HelpFolder

#endif
