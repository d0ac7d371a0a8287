// QtPath: a std::filesystem path as Qt's file functions take it.
#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace arvelon::test {

inline QString QtPath(const std::filesystem::path& path) {
    return QFile::decodeName(path.c_str());
}

}  // namespace arvelon::test
