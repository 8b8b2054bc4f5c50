// What the tests of login and test files share: an empty course store,
// open for writing, in a folder of its own.
#pragma once

#include "store/PmtStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

class CourseStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = dir.file("course.qxc");
        ASSERT_TRUE(store.CreateFile(path.c_str(), 64, 1024, 512));
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
    }

    testsupport::TempDir dir;
    CPmtStore store;
};
