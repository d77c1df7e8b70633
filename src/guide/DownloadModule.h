// Opens the network module at the first download: the module is kept inside the program's own
// file, so a copied or installed program always has the one it was built with.
#pragma once

#include "guide/Download.h"

#include <QString>
#include <memory>

// A new download, or null with *problem saying why the module could not be opened.
std::unique_ptr<Download> makeDownload(QString* problem);
