// Child: a window's part found by its object name, for the widget tests.
#pragma once

#include <gtest/gtest.h>

#include <QObject>

namespace arvelon::test {

// The child of `parent` of type T named `name`; a missing one fails the test and gives null.
template <typename T>
T* Child(const QObject* parent, const char* name) {
    T* child = parent->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

}  // namespace arvelon::test
