// A settings path that names a named pipe: reading gives the defaults and writing refuses,
// both at once, with nothing waiting for a writer that never comes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/settings_file.h"
#include "support/guarded_call.h"
#include "support/wav_builder.h"

namespace {

TEST(HostileSettings, ANamedPipeIsNeitherReadNorReplaced)
{
    TempDir dir;
    const std::string pipe = dir.file("sonabind.ini");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(RunGuarded([&] { return ReadSettingInt(pipe, "Window", "dt", 10); }), 10);
    EXPECT_EQ(RunGuarded([&] { return ReadSettingText(pipe, "Window", "c1", "def") == "def" ? 0 : 1; }), 0);
    EXPECT_EQ(RunGuarded([&] { return WriteSettingInt(pipe, "Window", "dt", 5) ? 1 : 0; }), 0);
    struct stat info;
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
