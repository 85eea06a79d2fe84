#pragma once
#include <QString>

namespace tovalo::install {

// The whole of readme.txt in sourceDir (UTF-8, or Windows-1252 when it is not valid
// UTF-8), or a text saying that it is missing.
QString LoadReadme(const QString& sourceDir);

}  // namespace tovalo::install
