#include "ProgramFile.h"

#include <QCoreApplication>

namespace ordinor {

std::filesystem::path Running_Program_File() {
    return std::filesystem::path(QCoreApplication::applicationFilePath().toStdString());
}

} // namespace ordinor
