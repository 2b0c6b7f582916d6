#include "IrTestFiles.h"

#include "ir/AudioFileReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
using namespace cindral;
using namespace cindral::testing;

// The descriptor stays the caller's whether the file opens or not: closing it behind the caller's
// back would let the caller's own close hit whichever file another thread opened meanwhile.
TEST (AudioFileReader, LeavesTheDescriptorOpenWhateverTheFile)
{
    TemporaryFolder temp;
    ASSERT_TRUE (writeWav (temp.file ("good.wav"), 48000.0, 1, 100, click));
    juce::MemoryBlock damaged ("RIFF\x24\x00\x00\x00WAVEbext\xff\xff\xff\xff", 20);
    ASSERT_TRUE (temp.file ("damaged.wav").replaceWithData (damaged.getData(), damaged.getSize()));

    for (const auto* name : { "good.wav", "damaged.wav" })
    {
        const int descriptor = ::open (temp.file (name).getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE (descriptor, 0);
        ir::AudioFileReader::Refusal refusal;
        const bool opened = ir::AudioFileReader::openDescriptor (descriptor, ir::AudioFamily::wav, refusal) != nullptr;
        EXPECT_EQ (opened, juce::String (name) == "good.wav");
        EXPECT_NE (::fcntl (descriptor, F_GETFD), -1) << name;
        EXPECT_EQ (::close (descriptor), 0) << name;
    }
}
} // namespace
