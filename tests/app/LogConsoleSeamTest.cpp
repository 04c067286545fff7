// What scripts print, through the program's console page maker: kept and
// logged while the GUI has no console, then shown on the console's page
// "python stdout" (the kept text once, first) and still logged line by line.
#include "app/LogConsoleSeam.h"
#include "gui/Debugger.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/Label.h"
#include "gui/LogDump.h"
#include "script/PyStdOut.h"

#include "../script/PythonTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LogConsoleSeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripttest::StartPython();
        PyStdOut::Instance().Close();
        LogConsoleSeam::Register();
    }
    void TearDown() override {
        LogConsoleSeam::Unregister();
        PyStdOut::Instance().Close();
        m_layerAnswer.disconnect();
    }
    // The framework's answer to the GUI's debug-layer query.
    void AnswerWith(Gui::DebugLayer* pLayer) {
        m_layerAnswer.disconnect();
        m_layerAnswer = Gui::debugLayerQuery().connect([pLayer] { return pLayer; });
    }

    sigc::connection m_layerAnswer;
};

TEST_F(LogConsoleSeamTest, WithoutADebugLayerThereIsNoPage) {
    EXPECT_EQ(LogConsoleSeam::Make("python stdout"), nullptr);
    RefPtr<Gui::DebugLayer> layer = Gui::DebugLayer::create();
    AnswerWith(layer.Get());
    std::shared_ptr<ILogConsolePage> pPage = LogConsoleSeam::Make("python stdout");
    ASSERT_NE(pPage, nullptr);
    pPage->Append("a");
    pPage->Append("b");
    const Gui::LogDump* pDump = layer->getDebugger()->findPage("python stdout");
    ASSERT_NE(pDump, nullptr);
    EXPECT_EQ(pDump->text().View(), "ab");
}

TEST_F(LogConsoleSeamTest, PrintedLinesReachThePageOnceAndTheLogAlways) {
    scripttest::LevelLog log;
    scripttest::ExpectScript("print('torpedo_run: early')\n");
    EXPECT_FALSE(PyStdOut::Instance().HasPage());

    RefPtr<Gui::DebugLayer> layer = Gui::DebugLayer::create();
    AnswerWith(layer.Get());
    scripttest::ExpectScript("print('torpedo_run: torpedo away at 10.5 s')\n");
    Gui::Debugger& console = *layer->getDebugger();
    const Gui::LogDump* pDump = console.findPage("python stdout");
    ASSERT_NE(pDump, nullptr);
    EXPECT_EQ(console.currentPage(), pDump);
    EXPECT_STREQ(console.captionLabel()->getText().c_str(), "Context: python stdout");
    EXPECT_EQ(pDump->text().View(), "torpedo_run: early\ntorpedo_run: torpedo away at 10.5 s\n");
    EXPECT_EQ(log.Count("torpedo_run: early"), 1);
    EXPECT_EQ(log.Count("torpedo_run: torpedo away at 10.5 s"), 1);
}

} // namespace
