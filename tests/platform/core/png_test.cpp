// PNG encoding (rows bottom-up in, top-down in the file, every byte kept) and the atomic
// file write the shared screenshot goes through.
#include "platform/core/png.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/png_reader.h"
#include "support/temp_folder.h"

namespace egg {
namespace {

// A picture whose every byte says where it is: row (from the bottom), column and channel.
std::vector<uint8_t> Gradient(int width, int height, int channels) {
  // Rows are appended from y = 0, so the buffer starts with the bottom row. Pixel x = 2, y = 1,
  // channel 1 becomes 40 + 14 + 90 + 3 = 147. Larger sums wrap in the cast: y = 5, channel 3 gives
  // 473, stored as 217.
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) pixels.push_back(static_cast<uint8_t>(y * 40 + x * 7 + c * 90 + 3));
    }
  }
  return pixels;
}

struct ImageCase {
  int width, height, channels;
};

class PngRoundTrip : public ::testing::TestWithParam<ImageCase> {};

TEST_P(PngRoundTrip, EveryPixelComesBackWithTheBottomRowLast) {
  const ImageCase c = GetParam();
  const std::vector<uint8_t> pixels = Gradient(c.width, c.height, c.channels);
  // Encodes and decodes in one step. The decode has to succeed before the size and pixel checks
  // mean anything, hence the ASSERT that follows.
  const test::DecodedPng png = test::DecodePng(EncodePng(pixels, c.width, c.height, c.channels));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, c.width);
  EXPECT_EQ(png.height, c.height);
  EXPECT_EQ(png.channels, c.channels);
  // File row r (from the top) is input row height - 1 - r (from the bottom).
  const size_t rowBytes = static_cast<size_t>(c.width * c.channels);
  // For the 5 x 3 Rgb case a row is 15 bytes, so file row 0 is compared with input bytes 30 to 44
  // and file row 2 with bytes 0 to 14. Comparing whole rows makes a failure name the row that went
  // wrong.
  for (int r = 0; r < c.height; ++r) {
    const auto fileRow = png.pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<size_t>(r));
    const auto inputRow = pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<size_t>(c.height - 1 - r));
    EXPECT_TRUE(std::equal(fileRow, fileRow + static_cast<std::ptrdiff_t>(rowBytes), inputRow)) << "file row " << r;
  }
}

// The sizes cover a single pixel, a single column and a single row, where an off-by-one in the
// flip or in the row length shows first. Rows of 3, 15 and 18 bytes are not multiples of four, so
// padding added to them would be noticed.
INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(ImageCase{1, 1, 3}, ImageCase{5, 3, 3}, ImageCase{3, 5, 4},
                                           ImageCase{1, 6, 4}, ImageCase{6, 1, 3}),
                         [](const ::testing::TestParamInfo<ImageCase>& param) {
                           // Yields names such as 5x3Rgb. GoogleTest needs each name to be unique
                           // and made of letters, digits and underscores.
                           const ImageCase& c = param.param;
                           return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  (c.channels == 3 ? "Rgb" : "Rgba");
                         });

TEST(PngTest, BadImagesGiveNoBytesAndSayWhy) {
  // The buffer size is given apart from the dimensions, so that a case can make the two disagree.
  struct Case {
    const char* what;
    int width, height, channels;
    size_t bytes;
    const char* fragment;
  };
  // Each case breaks one rule. The buffer fits the stated size where the size or format is at
  // fault (20000 * 1 * 3 = 60000), so the length check cannot be what refuses it. One byte too
  // many is refused just as one too few is.
  const Case cases[] = {
      {"two channels", 2, 2, 2, 8, "2 bytes per pixel"},
      {"no width", 0, 2, 3, 0, "0 x 2 pixels"},
      {"negative height", 2, -1, 3, 0, "2 x -1 pixels"},
      {"too wide", 20000, 1, 3, 60000, "20000 x 1 pixels"},
      {"short buffer", 2, 2, 3, 11, "needs 12 bytes, got 11"},
      {"long buffer", 2, 2, 4, 17, "needs 16 bytes, got 17"},
  };
  for (const Case& c : cases) {
    // A fresh sink for each case makes the count of one entry below belong to this case alone. It
    // is declared before the scope that refers to it and so outlives it.
    RecordingLogSink log;
    ScopedLogSink scope(log);
    EXPECT_TRUE(EncodePng(std::vector<uint8_t>(c.bytes, 7), c.width, c.height, c.channels).empty()) << c.what;
    ASSERT_EQ(log.entries().size(), 1u) << c.what;
    EXPECT_EQ(log.entries()[0].level, LogLevel::warning) << c.what;
    EXPECT_NE(log.entries()[0].text.find(c.fragment), std::string::npos) << c.what << ": " << log.entries()[0].text;
  }
}

TEST(PngTest, WritingReplacesTheFileAndLeavesNoTemporaryBehind) {
  test::TempFolder folder("egg-png");
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder / "picture.png";
  std::string problem;
  // The two pictures differ in width, height and channels, so the header read back tells which
  // write is in the file.
  ASSERT_TRUE(WritePngFile(path, Gradient(4, 4, 3), 4, 4, 3, problem)) << problem;
  ASSERT_TRUE(WritePngFile(path, Gradient(2, 3, 4), 2, 3, 4, problem)) << problem;
  const test::DecodedPng png = test::ReadPngFile(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 2);
  EXPECT_EQ(png.height, 3);
  EXPECT_EQ(png.channels, 4);
  // Comparing the whole listing finds a leftover temporary whatever its name is.
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"picture.png"});
}

TEST(PngTest, AFailedWriteKeepsTheEarlierFileAndRemovesItsTemporary) {
  test::TempFolder folder("egg-png");
  // A folder with a file in it where the picture would go: nothing can be renamed over it.
  const std::string path = folder / "picture.png";
  ASSERT_TRUE(std::filesystem::create_directory(path));
  { std::ofstream(path + "/inside") << "earlier"; }
  std::string problem;
  // The folder that holds the target is writable; only the replacing step is blocked. That is why
  // the listing at the end can tell whether the temporary was cleaned up.
  EXPECT_FALSE(WriteFileAtomically(path, "later", problem));
  EXPECT_NE(problem.find("cannot replace " + ("\"" + path + "\"")), std::string::npos) << problem;
  EXPECT_EQ(test::ReadFileBytes(path + "/inside"), "earlier");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"picture.png"});
}

#ifndef __EMSCRIPTEN__
// Two copies of the game sharing a picture at the same moment write the same file: both
// writes succeed, and what is left is one of the two whole files with no temporary beside it.
TEST(PngTest, TwoProcessesReplacingTheSameFileAtOnceBothSucceed) {
  test::TempFolder folder("egg-png");
  const std::string path = folder / "picture.png";
  constexpr int kWrites = 300;
  // Both contents have the same length but differ in every byte, so a mixture of the two writes
  // would equal neither.
  const std::string mine(4096, 'a');
  const std::string theirs(4096, 'b');
  // The folder exists before the fork, so both processes write to the same path.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failed = 0;
    std::string problem;
    for (int i = 0; i < kWrites; ++i) failed += WriteFileAtomically(path, theirs, problem) ? 0 : 1;
    // _exit skips destructors and exit handlers: the child must not destroy its copy of the folder
    // object while the parent still uses the folder, nor return into the test runner. Its result
    // travels in the exit status.
    _exit(failed > 0 ? 1 : 0);
  }
  int failed = 0;
  std::string problem;
  std::string firstProblem;
  for (int i = 0; i < kWrites; ++i) {
    if (!WriteFileAtomically(path, mine, problem)) {
      // Keeps the reason of the first failure, since a later call may overwrite the problem text.
      if (failed++ == 0) firstProblem = problem;
    }
  }
  int status = 0;
  // The child must have ended before the file and the folder are inspected, or one of its
  // temporaries could still be there.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(failed, 0) << firstProblem;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's writes failed";
  const std::string left = test::ReadFileBytes(path);
  // Which process writes last is up to the scheduler, so either content is accepted.
  EXPECT_TRUE(left == mine || left == theirs) << left.size() << " bytes, not one whole write";
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"picture.png"});
}
#endif

TEST(PngTest, WritingIntoAMissingFolderFailsWithTheReason) {
  test::TempFolder folder("egg-png");
  const std::string path = folder / "missing/picture.png";
  std::string problem;
  EXPECT_FALSE(WritePngFile(path, Gradient(1, 1, 3), 1, 1, 3, problem));
  EXPECT_NE(problem.find("No such file or directory"), std::string::npos) << problem;
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(PngTest, AnImageThatCannotBeEncodedIsNotWritten) {
  test::TempFolder folder("egg-png");
  RecordingLogSink log;
  ScopedLogSink scope(log);
  std::string problem;
  // A 1 x 1 picture with 3 channels needs 3 bytes and gets 2, so encoding fails before a file is
  // made.
  EXPECT_FALSE(WritePngFile(folder / "picture.png", {1, 2}, 1, 1, 3, problem));
  EXPECT_EQ(problem, "the image could not be encoded");
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
}  // namespace egg
