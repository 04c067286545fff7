// The device on OpenAL's null output: buffers play and their cursors move,
// the extended-audio properties answer as a driver would.
#include "platform/audio/SoundDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using audio::SoundBuffer;
using audio::SoundDevice;

// Gives each test a device of its own. Buffers are locals of the test body, so they are destroyed
// before the device.
class SoundDeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_device = SoundDevice::Create();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use the
        // device without checking it.
        ASSERT_NE(m_device, nullptr);
    }

    // Waits (without a time limit: the test's own time-out catches a hang)
    // until the condition holds.
    template <class F>
    static void WaitFor(F condition)
    {
        while (!condition())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::unique_ptr<SoundDevice> m_device;
};

TEST_F(SoundDeviceTest, RefusesBuffersTheMixerCannotPlay)
{
    audio::WaveFormat adpcm = audio::PcmFormat(1, 22050);
    // PcmFormat fills in a playable format first and the tag alone is changed, which ties the
    // refusal to the tag.
    adpcm.wFormatTag = audio::kFormatImaAdpcm;
    audio::WaveFormat surround = audio::PcmFormat(6, 44100);
    audio::WaveFormat noRate = audio::PcmFormat(1, 0);
    EXPECT_EQ(m_device->CreateBuffer(adpcm, 1024, true), nullptr);
    EXPECT_EQ(m_device->CreateBuffer(surround, 1024, true), nullptr);
    EXPECT_EQ(m_device->CreateBuffer(noRate, 1024, true), nullptr);
    EXPECT_EQ(m_device->CreateBuffer(audio::PcmFormat(2, 44100), 2, true), nullptr); // less than a frame
    // One frame is two channels of two bytes, so four bytes is the smallest stereo buffer that is
    // accepted.
    EXPECT_NE(m_device->CreateBuffer(audio::PcmFormat(2, 44100), 4, true), nullptr);
}

TEST_F(SoundDeviceTest, ABufferFilledByLockPlaysAndStopRewinds)
{
    // One second of sound: 22050 samples of two bytes.
    auto buffer = m_device->CreateBuffer(audio::PcmFormat(1, 22050), 44100, false);
    ASSERT_NE(buffer, nullptr);
    uint8_t* data = buffer->Lock(0, 44100);
    ASSERT_NE(data, nullptr);
    std::memset(data, 0x10, 44100);
    ASSERT_TRUE(buffer->Unlock(data, 44100));
    // 44000 + 101 is one byte past the end. A range that does not fit is refused, neither
    // shortened nor wrapped round to the start.
    EXPECT_EQ(buffer->Lock(44000, 101), nullptr);

    // Looping keeps the buffer from ending by itself, so the stop below is what ends the playing.
    ASSERT_TRUE(buffer->Play(true));
    EXPECT_TRUE(buffer->IsPlaying());
    uint32_t cursor = 0;
    WaitFor([&] { return buffer->GetCurrentPosition(cursor) && cursor > 0; });
    ASSERT_TRUE(buffer->Stop());
    EXPECT_FALSE(buffer->IsPlaying());
    ASSERT_TRUE(buffer->GetCurrentPosition(cursor));
    EXPECT_EQ(cursor, 0u);
}

TEST_F(SoundDeviceTest, AOneShotEndsByItself)
{
    // About a twentieth of a second of sound, so the wait below is short.
    auto buffer = m_device->CreateBuffer(audio::PcmFormat(1, 22050), 2205, true);
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->Play(false));
    WaitFor([&] { return !buffer->IsPlaying(); });
}

TEST_F(SoundDeviceTest, TheRingGoesRoundWithFreshHalves)
{
    auto buffer = m_device->CreateBuffer(audio::PcmFormat(2, 44100), SoundBuffer::kRingBytes, true);
    ASSERT_NE(buffer, nullptr);
    // Starts 4096 bytes before the second half, about 23 ms at 176400 bytes a second, which spares
    // waiting for the whole first half.
    ASSERT_TRUE(buffer->SetCurrentPosition(SoundBuffer::kHalfBytes - 4096));
    ASSERT_TRUE(buffer->Play(true));
    uint32_t cursor = 0;
    // Into the second half, then refill the first as the engine does.
    WaitFor([&] { return buffer->GetCurrentPosition(cursor) && cursor >= SoundBuffer::kHalfBytes; });
    // The first half is locked while the cursor is in the second, so the part being refilled is
    // not the part being played. No samples are written, since the test is about the hand-over and
    // not the sound.
    uint8_t* first = buffer->Lock(0, SoundBuffer::kHalfBytes);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(buffer->Unlock(first, SoundBuffer::kHalfBytes));
    // Round into the first half again: the cursor wraps and the ring plays on.
    WaitFor([&] { return buffer->GetCurrentPosition(cursor) && cursor < SoundBuffer::kHalfBytes; });
    EXPECT_TRUE(buffer->IsPlaying());
}

TEST_F(SoundDeviceTest, ThreeDSettingsNeedAThreeDBuffer)
{
    auto flat = m_device->CreateBuffer(audio::PcmFormat(1, 22050), 1024, false);
    auto spatial = m_device->CreateBuffer(audio::PcmFormat(1, 22050), 1024, true);
    // The last argument of CreateBuffer decides: a buffer made without 3D refuses positions and
    // has no property set, so callers must check Properties() for null.
    EXPECT_FALSE(flat->SetPosition({1, 2, 3}, false));
    EXPECT_EQ(flat->Properties(), nullptr);
    EXPECT_TRUE(spatial->SetPosition({1, 2, 3}, false));
    audio::Vec3 v;
    ASSERT_TRUE(spatial->GetPosition(v));
    EXPECT_EQ(v.z, 3.0f);
    EXPECT_FALSE(spatial->SetVolume(1));
    // A 3D buffer still checks its values: a minimum distance of zero is refused, and so is a
    // first cone angle larger than the second.
    EXPECT_FALSE(spatial->SetMinDistance(0.0f, false));
    EXPECT_FALSE(spatial->SetConeAngles(200, 100, false));
}

TEST_F(SoundDeviceTest, DeferredListenerSettingsWaitForTheCommit)
{
    audio::Listener& listener = m_device->GetListener();
    auto buffer = m_device->CreateBuffer(audio::PcmFormat(1, 22050), 1024, true);
    // Both settings are queued with the deferred flag, one for a buffer and one for the listener,
    // so the commit has a dead entry and a live one to deal with.
    ASSERT_TRUE(buffer->SetPosition({4, 5, 6}, true));
    ASSERT_TRUE(listener.SetPosition({1, 0, 0}, true));
    buffer.reset(); // a deferred setting of a buffer that is gone is dropped
    // The commit must succeed despite the vanished buffer and still apply the listener's position,
    // which is read back below.
    EXPECT_TRUE(listener.CommitDeferred());
    audio::Vec3 v;
    ASSERT_TRUE(listener.GetPosition(v));
    EXPECT_EQ(v.x, 1.0f);
}

// --- extended-audio properties ------------------------------------------------------

int32_t LastError(SoundDevice& device)
{
    int32_t error = 0;
    uint32_t returned = 0;
    device.Get(audio::kContextProperties, 6, &error, 4, returned);
    return error;
}

TEST_F(SoundDeviceTest, TheLastErrorIsHandedOutOnce)
{
    const float bad = -1.0f;
    // The refused value is what records the error. The first read returns it and the second finds
    // none.
    EXPECT_FALSE(m_device->Set(audio::kContextProperties, 3, &bad, 4));
    EXPECT_EQ(LastError(*m_device), SoundDevice::kErrorInvalidValue);
    EXPECT_EQ(LastError(*m_device), SoundDevice::kErrorNone);
}

TEST_F(SoundDeviceTest, ContextPropertiesDeferUntilCommit)
{
    uint32_t support = 0;
    // The answer depends on the property: the last error can be read but not set, while property 3
    // allows both, also with the deferred flag.
    ASSERT_TRUE(m_device->QuerySupport(audio::kContextProperties, 6, support));
    EXPECT_EQ(support, audio::kSupportGet);
    ASSERT_TRUE(m_device->QuerySupport(audio::kContextProperties, 3 | audio::kDeferredProperty, support));
    EXPECT_EQ(support, audio::kSupportGet | audio::kSupportSet);

    const float factor = 2.0f;
    ASSERT_TRUE(m_device->Set(audio::kContextProperties, 3 | audio::kDeferredProperty, &factor, 4));
    float read = 0;
    uint32_t returned = 0;
    // The value in force is still 1.0, as the 2.0 is waiting for a commit.
    ASSERT_TRUE(m_device->Get(audio::kContextProperties, 3, &read, 4, returned));
    EXPECT_EQ(read, 1.0f);
    // Setting property 0 without data commits what was deferred.
    ASSERT_TRUE(m_device->Set(audio::kContextProperties, 0, nullptr, 0));
    ASSERT_TRUE(m_device->Get(audio::kContextProperties, 3, &read, 4, returned));
    EXPECT_EQ(read, 2.0f);
}

TEST_F(SoundDeviceTest, EffectKindsLoadWhereTheMixerHasThem)
{
    const audio::Guid& slot = audio::kEffectSlotProperties[1];
    const struct {
        audio::EffectKind kind;
        bool loads;
    } kinds[] = {{audio::EffectKind::Reverb, true}, {audio::EffectKind::Chorus, true},
                 {audio::EffectKind::Echo, true}, {audio::EffectKind::VocalMorpher, false},
                 {audio::EffectKind::None, true}};
    // The kinds go into the same slot one after another, so each successful load replaces what the
    // slot held. None loads as well, and a kind the mixer lacks is refused.
    for (const auto& k : kinds) {
        const audio::Guid id = audio::EffectKindId(k.kind);
        EXPECT_EQ(m_device->Set(slot, 0x10002, &id, 16), k.loads) << int(k.kind);
    }
}

TEST_F(SoundDeviceTest, ParametersOfAnotherKindAreRejected)
{
    const audio::Guid& slot = audio::kEffectSlotProperties[0];
    const audio::Guid reverb = audio::kReverbEffect;
    // Loads reverb into the slot, which decides which parameters the slot accepts from here on.
    ASSERT_TRUE(m_device->Set(slot, 0x10002, &reverb, 16));
    uint32_t support = 0;
    // Asking about another kind's parameter is a valid question: the call succeeds and answers
    // with no support bits, whereas setting that parameter fails.
    ASSERT_TRUE(m_device->QueryEffectSupport(slot, audio::EffectKind::Chorus, 3, support));
    EXPECT_EQ(support, 0u);
    const int32_t phase = 90;
    EXPECT_FALSE(m_device->SetEffect(slot, audio::EffectKind::Chorus, 3, &phase, 4));

    const float decay = 2.5f, tooLong = 500.0f;
    EXPECT_TRUE(m_device->SetEffect(slot, audio::EffectKind::Reverb, 8, &decay, 4));
    // Out of the mixer's range: refused, the old value stays.
    EXPECT_FALSE(m_device->SetEffect(slot, audio::EffectKind::Reverb, 8, &tooLong, 4));
    float read = 0;
    uint32_t returned = 0;
    ASSERT_TRUE(m_device->GetEffect(slot, audio::EffectKind::Reverb, 8, &read, 4, returned));
    EXPECT_EQ(read, 2.5f);
}

TEST_F(SoundDeviceTest, SourcePropertiesRouteSendsToKnownSlotsOnly)
{
    auto buffer = m_device->CreateBuffer(audio::PcmFormat(1, 22050), 1024, true);
    audio::PropertySet* props = buffer->Properties();
    ASSERT_NE(props, nullptr);
    const audio::Guid ids[2] = {audio::kEffectSlotProperties[2], audio::kPrimarySlot};
    // Two 16-byte ids in one call, 32 bytes, set two sends at once.
    EXPECT_TRUE(props->Set(audio::kSourceProperties, 27, ids, 32));
    const audio::Guid unknown = audio::kReverbEffect;
    // A well-formed id that names an effect and not a slot is refused. The sends set before stay,
    // as the read below shows.
    EXPECT_FALSE(props->Set(audio::kSourceProperties, 27, &unknown, 16));
    audio::Guid back[2];
    uint32_t returned = 0;
    ASSERT_TRUE(props->Get(audio::kSourceProperties, 27, back, 32, returned));
    EXPECT_EQ(returned, 32u);
    EXPECT_TRUE(back[0] == audio::kEffectSlotProperties[2]);
    uint32_t flags = 0;
    ASSERT_TRUE(props->Get(audio::kSourceProperties, 22, &flags, 4, returned));
    EXPECT_EQ(flags, 7u);
}

} // namespace
