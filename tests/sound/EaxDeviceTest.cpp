// The device layer over the null output.
#include "sound/EAX40_DS3DContext.h"
#include "sound/EAX40_DS3DEffectSlot.h"
#include "sound/EAX40_DS3DFactory.h"
#include "sound/EAX40_DS3DSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Each test starts from a newly initialised factory, takes a context, effect slot or source from
// it, changes a value and reads it back through a getter or the device's property set. Where a
// call must fail, the tests also look at what the failure left behind: the set-call counter, the
// loaded effect or values already applied. Sources belong to the test and are released before
// teardown, while context and slots stay with the factory. TearDown must finish before the next
// SetUp, because the current context is reached through a static function.
class EaxDeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_pFactory = new EAX40_DS3DFactory();
        // A fatal failure here makes gtest skip the test body but still run TearDown, so the
        // factory is released either way.
        ASSERT_TRUE(m_pFactory->Initialize());
    }
    void TearDown() override
    {
        // A test may release the factory itself and null the member, as the first one does; the
        // check then prevents a second release.
        if (m_pFactory) {
            m_pFactory->Shutdown();
            m_pFactory->Release();
        }
    }

    // Null data leaves the buffer for the test to fill through Lock. The caller must Release the
    // result.
    EAX40_DS3DSource* Source(bool b3D = true, uint32_t bytes = 8820)
    {
        return m_pFactory->CreateSource(audio::PcmFormat(1, 22050), nullptr, bytes, b3D);
    }

    EAX40_DS3DFactory* m_pFactory = nullptr;
};

using Kind = audio::EffectKind;

TEST_F(EaxDeviceTest, ContextAndSlotsAreMadeOnceAndOwnedByTheFactory)
{
    EAX40_DS3DContext* context = m_pFactory->GetContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(m_pFactory->GetContext(), context);
    EAX40_DS3DEffectSlot* slot = m_pFactory->GetEffectSlot(2);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(m_pFactory->GetEffectSlot(2), slot);
    // An index outside the slot range gives null instead of a slot, so callers with a computed
    // index must check the result.
    EXPECT_EQ(m_pFactory->GetEffectSlot(5), nullptr);
    EXPECT_EQ(m_pFactory->GetEffectSlot(-1), nullptr);
    EXPECT_FALSE(m_pFactory->Reserved(1));

    // A new factory after the old one is gone makes a new context.
    m_pFactory->Shutdown();
    m_pFactory->Release();
    m_pFactory = nullptr;
    // Asked through the class, since no factory object exists at this point.
    EXPECT_EQ(EAX40_DS3DFactory::CurrentContext(), nullptr);
    m_pFactory = new EAX40_DS3DFactory();
    ASSERT_TRUE(m_pFactory->Initialize());
    // Only non-null is checked: comparing with the old pointer would prove nothing, as a freed
    // address can be reused.
    EXPECT_NE(m_pFactory->GetContext(), nullptr);
}

TEST_F(EaxDeviceTest, ASourceWithoutDataFilledByLockPlaysAndStopRewinds)
{
    EAX40_DS3DSource* source = Source();
    ASSERT_NE(source, nullptr);
    uint8_t* data = source->Lock(0, 8820);
    ASSERT_NE(data, nullptr);
    std::memset(data, 0x20, 8820);
    ASSERT_TRUE(source->Unlock(data, 8820));
    // Looping keeps the buffer playing however late the polling below gets to run.
    ASSERT_TRUE(source->Play(true));
    uint32_t cursor = 0;
    // The cursor has to leave 0 first, otherwise the 0 read after Stop would not show a rewind.
    // The value is looked at only when the getter succeeded.
    while (!(source->GetPlayCursor(cursor) && cursor > 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(source->Stop());
    EXPECT_FALSE(source->IsPlaying());
    ASSERT_TRUE(source->GetPlayCursor(cursor));
    EXPECT_EQ(cursor, 0u);
    // Toggling a stopped source replays it with its last loop flag.
    ASSERT_TRUE(source->TogglePlay());
    EXPECT_TRUE(source->IsPlaying());
    ASSERT_TRUE(source->TogglePlay());
    EXPECT_FALSE(source->IsPlaying());
    source->Release();
}

TEST_F(EaxDeviceTest, DataGivenAtCreationFillsTheBuffer)
{
    std::vector<uint8_t> pcm(400, 0x33);
    EAX40_DS3DSource* source = m_pFactory->CreateSource(audio::PcmFormat(1, 22050), pcm.data(), 400, false);
    ASSERT_NE(source, nullptr);
    // Index 399 is the last of the 400 bytes, so a copy that ended early would show here.
    EXPECT_EQ(source->Lock(0, 400)[399], 0x33);
    EXPECT_FALSE(source->SetPosition(float3{1, 2, 3})); // no 3D on this one
    source->Release();
    EXPECT_EQ(m_pFactory->CreateSource(audio::PcmFormat(9, 22050), nullptr, 400, true), nullptr);
}

TEST_F(EaxDeviceTest, ThreeDModeKeepsTheHeadRelativeFlag)
{
    EAX40_DS3DSource* source = Source();
    ASSERT_TRUE(source->SetHeadRelative(true));
    // The flag is set before 3D goes off and read after it comes back, so a switch that restored a
    // fixed 3D mode would lose it.
    ASSERT_TRUE(source->Enable3D(false));
    bool enabled = true, relative = true;
    ASSERT_TRUE(source->Is3DEnabled(enabled));
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(source->Enable3D(true));
    ASSERT_TRUE(source->IsHeadRelative(relative));
    EXPECT_TRUE(relative);
    source->Release();
}

TEST_F(EaxDeviceTest, SourceExtendedPropertiesNeedTheirSupportBit)
{
    EAX40_DS3DSource* source = Source();
    // The counter tells a refusal made before sending from one the driver answered: neither slot 7
    // nor slot 0 may move it.
    const uint64_t before = source->GetPropertySet()->SetCalls();
    EXPECT_FALSE(source->SetActiveFXSlot(7));
    EXPECT_FALSE(source->SetActiveFXSlot(0)); // support never asked
    EXPECT_EQ(source->GetPropertySet()->SetCalls(), before);
    // Reset applies the 3D values and stops at the first extended property.
    EXPECT_FALSE(source->Reset());
    // Reset returned false, yet the distance is already 100, so a failed Reset does not mean an
    // unchanged source.
    float maxDistance = 0;
    ASSERT_TRUE(source->GetMaxDistance(maxDistance));
    EXPECT_EQ(maxDistance, 100.0f);

    // Asking has a lasting effect: the source remembers each answer, and the Reset and
    // SetActiveFXSlot(0) that failed above succeed afterwards.
    for (uint32_t p : {1u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u,
                       25u, 26u, 27u})
        EXPECT_TRUE(QuerySourceSupport(*source, p)) << p;
    EXPECT_TRUE(source->Reset());
    ASSERT_TRUE(source->SetActiveFXSlot(0));
    // Starting at 9 shows that both outputs are written; with one active slot the second comes
    // back as -1.
    int first = 9, second = 9;
    ASSERT_TRUE(source->GetActiveFXSlots(first, second));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, -1);
    ASSERT_TRUE(source->SetRolloff(0.5f));
    float rolloff = 0;
    ASSERT_TRUE(source->GetProperty(EAXSOURCE_ROLLOFFFACTOR, rolloff));
    EXPECT_EQ(rolloff, 0.5f);
    ASSERT_TRUE(source->SetRoomAuto(false));
    // Both start opposite to the expected result, so a getter that wrote nothing would fail.
    // Clearing the room flag must leave the direct one set.
    bool room = true, direct = false;
    ASSERT_TRUE(source->GetRoomAuto(room));
    ASSERT_TRUE(source->GetDirectHFAuto(direct));
    EXPECT_FALSE(room);
    EXPECT_TRUE(direct);
    EAXSOURCESENDPROPERTIES sends[4];
    // Sends are numbered 0 to 3, so 3 is the last valid one and 4 is refused below.
    ASSERT_TRUE(source->SetSend(3, -500, -700));
    ASSERT_TRUE(source->GetSendParameters(sends));
    EXPECT_EQ(sends[3].lSend, -500);
    EXPECT_EQ(sends[3].lSendHF, -700);
    EXPECT_FALSE(source->SetSend(4, 0, 0));
    source->Release();
}

TEST_F(EaxDeviceTest, ReverbDefaultsLeaveTheFlagsAtThreeF)
{
    EAX40_DS3DEffectSlot* slot = m_pFactory->GetEffectSlot(0);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->LoadReverb());
    ASSERT_TRUE(slot->Defaults(Kind::Reverb));
    EAXREVERBPROPERTIES reverb;
    ASSERT_TRUE(slot->GetReverbAll(reverb));
    EXPECT_EQ(reverb.ulFlags, 0x3Fu);
    EXPECT_EQ(reverb.lRoom, -1000);
    EXPECT_EQ(reverb.flDecayTime, 1.49f);
    EXPECT_EQ(reverb.flEnvironmentSize, 7.5f);
    // The defaults of every other kind stop at their first setter.
    for (Kind kind : {Kind::PitchShifter, Kind::VocalMorpher, Kind::Flanger, Kind::Equalizer, Kind::Echo,
                      Kind::Distortion, Kind::AutoWah, Kind::AgcCompressor, Kind::RingModulator, Kind::Chorus})
        EXPECT_FALSE(slot->Defaults(kind)) << int(kind);
    // The ten failed calls must not have replaced the reverb: Defaults sets values for a kind but
    // does not load it.
    audio::Guid loaded;
    ASSERT_TRUE(slot->GetLoadedEffect(loaded));
    EXPECT_TRUE(loaded == audio::kReverbEffect);
}

TEST_F(EaxDeviceTest, TheEnvironmentFlagKeepsTheOtherBits)
{
    EAX40_DS3DEffectSlot* slot = m_pFactory->GetEffectSlot(1);
    audio::PropertySet& set = m_pFactory->GetDevice()->Properties();
    const uint32_t flags = 0xF0;
    // Written straight to the device, past the slot object, so the slot can keep these bits only
    // by picking up the current flags: 0xF0 with bit 0 set is 0xF1, and clearing it gives 0xF0
    // again.
    ASSERT_TRUE(set.Set(audio::kEffectSlotProperties[1], EAXFXSLOT_FLAGS, &flags, 4));
    ASSERT_TRUE(slot->SetEnvironmentFlag(true));
    uint32_t read = 0, returned = 0;
    ASSERT_TRUE(set.Get(audio::kEffectSlotProperties[1], EAXFXSLOT_FLAGS, &read, 4, returned));
    EXPECT_EQ(read, 0xF1u);
    ASSERT_TRUE(slot->SetEnvironmentFlag(false));
    ASSERT_TRUE(set.Get(audio::kEffectSlotProperties[1], EAXFXSLOT_FLAGS, &read, 4, returned));
    EXPECT_EQ(read, 0xF0u);
    bool on = true;
    ASSERT_TRUE(slot->GetEnvironmentFlag(on));
    EXPECT_FALSE(on);
    ASSERT_TRUE(slot->SetVolume(-10000));
    int32_t volume = 0;
    ASSERT_TRUE(slot->GetVolume(volume));
    EXPECT_EQ(volume, -10000);
}

TEST_F(EaxDeviceTest, ADeferredUnsupportedPropertySendsNothing)
{
    EAX40_DS3DEffectSlot* slot = m_pFactory->GetEffectSlot(0);
    audio::PropertySet& set = m_pFactory->GetDevice()->Properties();
    ASSERT_TRUE(slot->LoadReverb());
    // Deferred: a chorus property on a reverb slot is refused before sending.
    ASSERT_TRUE(slot->SetDeferredEAX(true));
    uint64_t before = set.SetCalls();
    EXPECT_FALSE(slot->SetParameter(Kind::Chorus, 4, 1.5f));
    EXPECT_EQ(set.SetCalls(), before);
    // Immediate: sent, and the driver's answer fails it.
    ASSERT_TRUE(slot->SetDeferredEAX(false));
    EXPECT_FALSE(slot->SetParameter(Kind::Chorus, 4, 1.5f));
    // Exactly one more than before, since the deferred attempt added nothing and this one was sent
    // although it failed.
    EXPECT_EQ(set.SetCalls(), before + 1);

    // A deferred reverb value waits for the commit.
    ASSERT_TRUE(slot->SetDeferredEAX(true));
    ASSERT_TRUE(slot->SetParameter(Kind::Reverb, 8, 3.0f));
    float decay = 0;
    ASSERT_TRUE(slot->GetParameter(Kind::Reverb, 8, &decay, 4));
    // Until the commit the getter reports the value in force, not the pending 3.0.
    EXPECT_NE(decay, 3.0f);
    ASSERT_TRUE(slot->CommitEAX());
    ASSERT_TRUE(slot->GetParameter(Kind::Reverb, 8, &decay, 4));
    EXPECT_EQ(decay, 3.0f);
    // Committing does not end deferred mode, so later values wait for another commit.
    bool deferred = false;
    ASSERT_TRUE(slot->GetDeferredEAX(deferred));
    EXPECT_TRUE(deferred);
}

TEST_F(EaxDeviceTest, ContextFollowsItsCallOrders)
{
    EAX40_DS3DContext* context = m_pFactory->GetContext();
    // Moves the listener off the origin so that the reset has something to undo.
    ASSERT_TRUE(context->SetPosition(1, 2, 3));
    ASSERT_TRUE(context->Reset3D());
    // The 9s make sure the zero read below was written by the getter.
    float3 position{9, 9, 9}, front, top;
    ASSERT_TRUE(context->GetPosition(position));
    ASSERT_TRUE(context->GetOrientation(front, top));
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(front.z, 1.0f);
    EXPECT_EQ(top.y, 1.0f);
    // The primary slot cannot be chosen, so the reset stops at its first step.
    EXPECT_FALSE(context->ResetEAX());
    // The failed reset above does not block later setters.
    EXPECT_TRUE(context->SetDistanceFactor(2.0f));
    EXPECT_FALSE(context->SetHFReference(50.0f)); // out of range
    ASSERT_TRUE(context->SetDeferred3D(true));
    ASSERT_TRUE(context->SetPosition(5, 0, 0));
    ASSERT_TRUE(context->Commit3D());
    ASSERT_TRUE(context->GetPosition(position));
    EXPECT_EQ(position.x, 5.0f);
}

TEST_F(EaxDeviceTest, MasterVolumeTakesMillibels)
{
    EXPECT_TRUE(m_pFactory->SetMasterVolume(-600));
    EXPECT_TRUE(m_pFactory->SetMasterVolume(-10000));
    // Zero is full volume, so a positive value is refused rather than clamped.
    EXPECT_FALSE(m_pFactory->SetMasterVolume(100));
    // The plain formula, 10 to the power of millibels / 2000, would give 0.00001 here; the floor
    // is exact silence instead. For -2000 it gives 10 to the power of -1, or 0.1, compared with a
    // tolerance because of float rounding.
    EXPECT_EQ(audio::MillibelsToGain(-10000), 0.0f);
    EXPECT_NEAR(audio::MillibelsToGain(-2000), 0.1f, 1e-6);
}

} // namespace
