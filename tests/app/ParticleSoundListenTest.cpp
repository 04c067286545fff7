// A particle effect's sound heard through the wave writer, with the
// program's sound seam: a one-shot sound held back by its distance plays out
// although its emitter ends before the delay has run out; a looped sound
// is heard while it rides on its emitter and ends with it.
#include "app/SoundEngineSeam.h"
#include "app/seams/StartupSeams.h"
#include "config/FrameValues.h"
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "sound/SoundEngine.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleEffectDesc.h"
#include "view/ParticleEffectInstance.h"
#include "world/CRootObject.h"

#include "TempDir.h"
#include "WaveCapture.h"
#include "SoundToneSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using soundtone::ToneWave;
using soundtone::WaitUntil;

constexpr double kBoomHertz = 2200.0;
constexpr double kHumHertz = 600.0;
constexpr float kStep = 0.05f;

class ParticleSoundListenTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedFolder = ::ProgramFolder;
        ::ProgramFolder = (m_dir.str() + "/").c_str();
        m_dir.write("gamedata/boom.wav", ToneWave(kBoomHertz, 1.0));
        m_dir.write("gamedata/hum.wav", ToneWave(kHumHertz, 0.5));
        m_saved = CurrentFrame();
        CurrentFrame().pCamera = nullptr; // the listener stands at the origin
        CurrentFrame().vcOrigin = float3{};
        CurrentFrame().fRealTime = 100.0f;

        StartupSettings settings(m_dir.str().c_str());
        StartupSeams::SetSoundFactory(&SoundEngineSeam::Create);
        m_pSeam = StartupSeams::CreateSound(settings);
        StartupSeams::SetSoundFactory(nullptr);
        ASSERT_NE(m_pSeam, nullptr);
        m_pEngine = static_cast<SoundEngineSeam&>(*m_pSeam).Engine();
        m_pSeam->ResumeThread();
        WaitUntil([&] { return m_pEngine->IsDeviceReady(); });
        LISTENER_PARAMS listener;
        listener.nMask = LISTENER_PARAMS::Orientation | LISTENER_PARAMS::Position | LISTENER_PARAMS::Velocity;
        listener.vcFront = float3{0, 0, -1};
        listener.vcUp = float3{0, 1, 0};
        m_pEngine->UpdateListener(listener);

        m_pRoot = new CRootObject();
        m_pRoot->Resume(); // its clock follows the frames' real time
        CurrentFrame().Bind(*m_pRoot);
        CurrentFrame().bInLogic = true;
        m_pSeam->InitForRoot(m_pRoot); // the scene's listener
    }
    void TearDown() override
    {
        if (m_pRoot) {
            CurrentFrame().Unbind();
            m_pRoot->Release();
        }
        if (m_pSeam)
            m_pSeam->Stop();
        m_pSeam.reset();
        CurrentFrame() = m_saved;
        ::ProgramFolder = m_savedFolder;
    }

    // An effect of one period with one layer and the sound of the given sample.
    void LoadEffect(ParticleEffectDesc& effect, const char* pszSample, bool bLooped)
    {
        XmlDocument doc;
        const std::string text = std::string("<root><period_time val=\"1\"/><periods val=\"1\"/><sound>"
                                             "<volume val=\"0\"/><near_distance val=\"50\"/><far_distance val=\"1000\"/><sound_path>") +
            pszSample + "</sound_path><looped_playback val=\"" + (bLooped ? "1" : "0") + "\"/></sound></root>";
        ASSERT_TRUE(doc.ParseText(text.c_str()));
        effect.LoadXml(doc);
        ASSERT_NE(effect.sound, nullptr);
        ParticleDesc& layer = *effect.particles.AddNew();
        layer.name = "spray";
        layer.behaviour = ParticleDesc::ENABLED;
        layer.camera_mask = 1;
        layer.number.AddKey(0.0f, 20.0f);
        layer.far_distance = 0.0f; // seen from any distance
    }

    // An emitter of the effect under the root, started once at the point.
    CParticleEmitter* StartEmitter(ParticleEffectInstance& instance, const float3& vcAt)
    {
        auto* pEmitter = new CParticleEmitter(&instance);
        float4x3 local = float4x3::Identity();
        local.SetTranslation(vcAt);
        pEmitter->SetLocalMatrix(local);
        m_pRoot->AttachChild(pEmitter);
        pEmitter->Start(-1.0f, 1, true);
        return pEmitter;
    }

    // One frame of the scene, paced in real time, as the program runs it:
    // the sounds are sent while the lights are applied, then the logic step.
    void Frame()
    {
        CurrentFrame().fRealTime += kStep;
        m_pRoot->AdvanceClock();
        m_pRoot->ApplyLights();
        m_pRoot->Update(float4x3::Identity());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Whether a stretch of 50 ms somewhere holds the tone standing well
    // above its neighbouring frequencies; from `first` on, in seconds.
    bool Heard(double hertz, double fFromSeconds = 0.0) const
    {
        const size_t nWindow = m_capture.rate() / 20;
        const size_t nFrames = m_capture.samples().size() / m_capture.channels();
        for (size_t first = size_t(fFromSeconds * m_capture.rate()); first + nWindow <= nFrames; first += nWindow / 2) {
            const double fTone = m_capture.toneLevel(0, first, nWindow, hertz);
            const double fBeside = std::max(m_capture.toneLevel(0, first, nWindow, hertz * 0.8),
                                            m_capture.toneLevel(0, first, nWindow, hertz * 1.2));
            if (fTone > 40.0 && fTone > 4.0 * fBeside)
                return true;
        }
        return false;
    }
    // Seconds of the recording over which the tone is heard.
    double HeardSeconds(double hertz) const
    {
        const size_t nWindow = m_capture.rate() / 20;
        const size_t nFrames = m_capture.samples().size() / m_capture.channels();
        size_t nHeard = 0;
        for (size_t first = 0; first + nWindow <= nFrames; first += nWindow)
            nHeard += m_capture.toneLevel(0, first, nWindow, hertz) > 40.0 ? 1 : 0;
        return double(nHeard) / 20.0;
    }

    testsupport::WaveCapture m_capture; // before any OpenAL call
    testsupport::TempDir m_dir;
    StringA m_savedFolder;
    FrameValues m_saved;
    std::unique_ptr<SoundSeam> m_pSeam;
    SoundEngine* m_pEngine = nullptr;
    CRootObject* m_pRoot = nullptr;
};

TEST_F(ParticleSoundListenTest, ADistantOneShotPlaysOutAfterItsEmitterEndsALoopedOneEndsWithIt)
{
    // 340 m away: the blast is heard a second after it is made. Its emitter
    // ends at once, long before the sound starts.
    ParticleEffectDesc blast;
    LoadEffect(blast, "boom.wav", false);
    ParticleEffectInstance blastInstance;
    blastInstance.m_pEffect = &blast;
    CParticleEmitter* pBlast = StartEmitter(blastInstance, float3{0.0f, 0.0f, -340.0f});
    for (int i = 0; i < 10 && m_pRoot->GetChildCount() < 2; ++i)
        Frame();
    ASSERT_EQ(m_pRoot->GetChildCount(), 2u) << "the emitter made its sound";
    pBlast->Release();
    ASSERT_EQ(m_pRoot->GetChildCount(), 1u);
    EXPECT_EQ(m_pEngine->VoiceCount(), 0u) << "still waiting for its delay";
    for (int i = 0; i < 30 && m_pEngine->VoiceCount() == 0; ++i)
        Frame();
    EXPECT_EQ(m_pEngine->VoiceCount(), 1u) << "its delay ran out after the emitter ended";
    // Its second of game time runs out as its voice does.
    for (int i = 0; i < 40 && m_pRoot->GetChildCount() > 0; ++i)
        Frame();
    EXPECT_EQ(m_pRoot->GetChildCount(), 0u) << "the finished sound is freed";
    WaitUntil([&] { return m_pEngine->VoiceCount() == 0; });

    // A looped hum 20 m away rides on its emitter and ends with it.
    ParticleEffectDesc hum;
    LoadEffect(hum, "hum.wav", true);
    ParticleEffectInstance humInstance;
    humInstance.m_pEffect = &hum;
    CParticleEmitter* pHum = StartEmitter(humInstance, float3{0.0f, 0.0f, -20.0f});
    for (int i = 0; i < 40 && m_pEngine->VoiceCount() == 0; ++i)
        Frame();
    ASSERT_EQ(m_pEngine->VoiceCount(), 1u) << "the hum plays";
    for (int i = 0; i < 10; ++i)
        Frame();
    pHum->Release();
    WaitUntil([&] { return m_pEngine->QueueSize() == 0 && m_pEngine->VoiceCount() == 0; });
    // A second of silence closes the recording.
    for (int i = 0; i < 20; ++i)
        Frame();
    CurrentFrame().Unbind();
    m_pRoot->Release();
    m_pRoot = nullptr;
    m_pSeam->Stop();
    m_pSeam.reset();

    ASSERT_TRUE(m_capture.read());
    EXPECT_TRUE(Heard(kBoomHertz)) << "the blast is heard";
    EXPECT_GT(HeardSeconds(kBoomHertz), 0.8) << "the whole second of it";
    EXPECT_TRUE(Heard(kHumHertz)) << "the hum is heard";
    const double fSeconds = double(m_capture.samples().size() / m_capture.channels()) / m_capture.rate();
    EXPECT_FALSE(Heard(kHumHertz, fSeconds - 0.8)) << "and is not heard after its emitter ended";
}

} // namespace
