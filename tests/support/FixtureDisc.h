// A generated fixture disc read into a project, with the log of the read.
#pragma once

#include "DVD/source/DVD.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSinks.h"

#include <string>

namespace kxtest
{

// Without the fixture, or when the read fails, ok stays false.
struct FixtureDisc
{
    explicit FixtureDisc(const char* fixture)
    {
        const std::string folder = FixturePath(fixture, "VIDEO_TS");
        ok = !folder.empty() && dvd.Read(log, folder.c_str(), nullptr);
    }
    RecordingLog log;
    CDvd dvd;
    bool ok = false;
};

} // namespace kxtest
