// Script callables on the engine's signals: connections, once-connections,
// blocking, chaining, errors that stay in the log, and calls from threads.
#include "script/SignalBridge.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

namespace bp = boost::python;
using scripttest::ExpectScript;
using scripttest::LevelLog;
using scripttest::RunScript;

class SignalBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { scripttest::StartPython(); }
};

// Script code that sees the signal classes by kind: the module attribute
// names the three-object kind, the others are made by the engine.
const std::string kSignalPrelude = "import _common, sys\n"
                                   "calls = []\n"
                                   "def record(*args):\n"
                                   "    calls.append(args)\n";

TEST_F(SignalBridgeTest, ConnectionsRunInOrderOnceConnectionsOnce) {
    // The first emission reaches three connections and the second just two, which gives five
    // entries. The extra value given to connect arrives behind the three emitted arguments. The
    // used once-connection answers False even after block(True), because there is no longer
    // anything to hold the flag.
    ExpectScript(kSignalPrelude +
                 "s = _common.Signalvoid()\n"
                 "s.connect(record)\n"
                 "s.connect(lambda a, b, c, extra: calls.append(('extra', extra)), 'X')\n"
                 "once = s.connectOnce(record)\n"
                 "assert type(once).__name__ == 'SignalConnection'\n"
                 "assert s.emit(1, 2, 3) is None\n"
                 "s.emit(4, 5, 6)\n"
                 "assert calls == [(1, 2, 3), ('extra', 'X'), (1, 2, 3), (4, 5, 6), ('extra', 'X')], calls\n"
                 "assert once.block(True) is False and once.block(True) is False, 'the once-connection ended'\n");
}

TEST_F(SignalBridgeTest, BlockingIsAFlagAndEmptyConnectionsDoNothing) {
    // Both block and unblock return the state before the call, so the first block says False and
    // the second True. The once-connection is used up by emission 3 although it was blocked then,
    // and unblocking it before emission 4 brings nothing back. A second disconnect is harmless.
    ExpectScript(kSignalPrelude +
                 "s = _common.Signalvoid()\n"
                 "c = s.connect(record)\n"
                 "assert c.block(True) is False and c.block(True) is True\n"
                 "s.emit(1, 1, 1)\n"
                 "assert calls == []\n"
                 "assert c.unblock() is True\n"
                 "s.emit(2, 2, 2)\n"
                 "assert calls == [(2, 2, 2)]\n"
                 "once = s.connectOnce(lambda *a: calls.append('once'))\n"
                 "once.block(True)\n"
                 "s.emit(3, 3, 3)\n"
                 "once.unblock()\n"
                 "s.emit(4, 4, 4)\n"
                 "assert 'once' not in calls, 'a once-connection blocked at its emission ends unrun'\n"
                 "empty = _common.SignalConnection()\n"
                 "assert empty.disconnect() is None and empty.block(True) is False and empty.unblock() is False\n"
                 "c.disconnect()\n"
                 "c.disconnect()\n"
                 "assert c.block(True) is False\n");
}

TEST_F(SignalBridgeTest, ARaisingCallableIsLoggedAndTheOthersStillRun) {
    LevelLog log;
    // connect takes even None; the failure appears when the signal is emitted. The third handler
    // returns a string, since append gives None and "or" passes on the text, yet emit still
    // returns None. Three handlers fail and the two good ones run in order around the first
    // failure.
    ExpectScript(kSignalPrelude +
                 "s = _common.Signalvoid()\n"
                 "s.connect(lambda *a: calls.append('first'))\n"
                 "def broken(*a):\n"
                 "    raise ValueError('handler broke')\n"
                 "s.connect(broken)\n"
                 "s.connect(lambda *a: calls.append('third') or 'ignored result')\n"
                 "s.connect(None)\n"
                 "s.connect(lambda *a: sys.exit(5))\n"
                 "assert s.emit(1, 2, 3) is None\n"
                 "assert calls == ['first', 'third'], calls\n");
    EXPECT_EQ(log.LevelOf("handler broke"), Logger::Error);
    EXPECT_EQ(log.LevelOf("'NoneType' object is not callable"), Logger::Error);
    EXPECT_EQ(log.LevelOf("SystemExit"), Logger::Error) << "a handler cannot end the game";
    // A Python error left pending here would surface in some later, unrelated call, so logging has
    // to clear it as well.
    EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(SignalBridgeTest, ChainedSignalsForwardTheirArgumentsAndOtherKindsFailAtEachEmission) {
    // The signals are declared before the namespace and so are destroyed after it. The scripts
    // hold plain pointers to them, which must not outlive the objects.
    ScriptSignalInt a;
    ScriptSignalInt b;
    ScriptSignalVoid other;
    bp::dict ns;
    // PyEval_GetBuiltins returns a reference it does not give away. Without bp::borrowed the
    // handle would release one it never owned.
    ns["__builtins__"] = bp::handle<>(bp::borrowed(PyEval_GetBuiltins()));
    // bp::ptr wraps the address instead of copying the signal, so connections made by the script
    // are found by the C++ emissions below.
    ns["a"] = bp::ptr(&a);
    ns["b"] = bp::ptr(&b);
    ns["other"] = bp::ptr(&other);
    LevelLog log;
    // Connecting b to a makes b itself the handler: a.emit(7) passes 7 on to both of b's
    // callables, the second adding its own extra value. Connecting a to the signal without
    // arguments is accepted, and then each of its two emissions logs a TypeError.
    bp::exec("calls = []\n"
             "b.connect(lambda n: calls.append(('b', n)))\n"
             "b.connect(lambda n, extra: calls.append((n, extra)), 'with extra')\n"
             "a.connect(b)\n"
             "a.emit(7)\n"
             "assert calls == [('b', 7), (7, 'with extra')], calls\n"
             "other.connect(a)\n"
             "other.emit()\n"
             "other.emit()\n",
             ns, ns);
    EXPECT_EQ(log.Count("TypeError"), 2) << "a signal of another kind is no callable";
    // The chained body lives on with the connection, whatever happens to b.
    b.clear();
    // With b cleared its callables are gone, so this emission still finds a connected body but
    // adds no entry, and the list keeps its two.
    a.emit(8);
    EXPECT_EQ(bp::len(ns["calls"]), 2);
}

TEST_F(SignalBridgeTest, ConnectionsMadeDuringAnEmissionRunFromTheNextAndCallablesAreReleasedWithTheSignal) {
    // The late handler is connected while the signal is running and must wait for the second
    // emission; adder is a once-connection, so it does not add another. A bound method holds one
    // reference to its object, hence base + 1 after the connection object is dropped. Deleting the
    // signal releases both connected methods and brings the count back to base. getrefcount counts
    // its own argument each time, so that cancels out.
    ExpectScript(kSignalPrelude +
                 "s = _common.Signalvoid()\n"
                 "def late(*a):\n"
                 "    calls.append('late')\n"
                 "def adder(*a):\n"
                 "    calls.append('adder')\n"
                 "    s.connect(late)\n"
                 "s.connectOnce(adder)\n"
                 "s.emit(0, 0, 0)\n"
                 "assert calls == ['adder'], calls\n"
                 "s.emit(0, 0, 0)\n"
                 "assert calls == ['adder', 'late'], calls\n"
                 "class Handler:\n"
                 "    def on(self, *a):\n"
                 "        calls.append('handler')\n"
                 "h = Handler()\n"
                 "base = sys.getrefcount(h)\n"
                 "s2 = _common.Signalvoid()\n"
                 "c = s2.connect(h.on)\n"
                 "del c\n"
                 "s2.emit(1, 2, 3)\n"
                 "assert calls[-1] == 'handler', 'a dropped connection object still fires'\n"
                 "assert sys.getrefcount(h) == base + 1\n"
                 "c = s2.connect(h.on)\n"
                 "del s2\n"
                 "assert sys.getrefcount(h) == base, 'the signal took its callables with it'\n"
                 "assert c.block(True) is False\n"
                 "try:\n"
                 "    _common.Signalvoid().emit()\n"
                 "except TypeError:\n"
                 "    pass\n"
                 "else:\n"
                 "    raise AssertionError('the module attribute is the three-object kind')\n");
}

TEST_F(SignalBridgeTest, AnEmissionOnAWorkerThreadRunsItsScriptCallOnceOnTheMainThread) {
    ScriptSignalInt signal;
    bp::dict ns;
    ns["__builtins__"] = bp::handle<>(bp::borrowed(PyEval_GetBuiltins()));
    ns["signal"] = bp::ptr(&signal);
    // The callable records the thread it runs on at the moment of the call, which is how the last
    // check tells the main thread from the worker.
    bp::exec("import threading\n"
             "calls = []\n"
             "signal.connectOnce(lambda n: calls.append((n, threading.get_ident())))\n",
             ns, ns);
    // The main thread waits in join without giving up the interpreter, so an emission that tried
    // to enter Python from the worker would never finish. The signal is captured by reference and
    // outlives the thread because of that join.
    std::thread worker([&signal] {
        signal.emit(5);
        signal.emit(6);
    });
    worker.join();
    EXPECT_EQ(bp::len(ns["calls"]), 0) << "nothing runs on the worker";
    // One call and not two: emission 5 used up the once-connection when it was queued, so emission
    // 6 found nothing to call.
    EXPECT_EQ(QueuedScriptCallCount(), 1u);
    RunQueuedScriptCalls();
    EXPECT_EQ(QueuedScriptCallCount(), 0u);
    // get_ident is evaluated here on the main thread and must match the one recorded by the
    // handler; the argument 5 has survived the wait in the queue.
    bp::exec("assert calls == [(5, threading.get_ident())], calls\n", ns, ns);
}

} // namespace
