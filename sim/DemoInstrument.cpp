/*
 * Runs a PtyHost, built from the simulator options, on a thread of its own so that the host's
 * notifiers and timers live there. start() moves an anchor object to that thread and creates and
 * opens the host through it with a blocking call, which sets host_ and the device path. stop()
 * deletes the host the same way before ending the thread. The default options describe a Bingham
 * fluid with noise, seed 1 and real-time rate.
 */
#include "sim/DemoInstrument.h"

#include "sim/PtyHost.h"

#include <QMetaObject>

SimulatorOptions DemoInstrument::demoOptions()
{
    SimulatorOptions o;
    o.fluid.kind = FluidModel::Kind::Bingham;
    o.fluid.viscosityCp = 20.0;
    o.fluid.yieldStress = 48.0;
    o.fluid.gel10s = 24.0;
    o.fluid.gel10m = 48.0;
    o.fluid.tempCoefficient = 0.008;
    o.fluid.yieldTempCoefficient = 0.003;
    o.fluid.referenceF = 120.0;
    o.noise = 0.5;
    o.seed = 1;
    o.rate = 1.0;
    return o;
}

DemoInstrument::DemoInstrument(QObject *parent) : DemoInstrument(demoOptions(), parent) {}

DemoInstrument::DemoInstrument(const SimulatorOptions &options, QObject *parent) : QObject(parent), options_(options)
{
    thread_.setObjectName(QStringLiteral("K7100 simulator"));
}

DemoInstrument::~DemoInstrument()
{
    stop();
}

bool DemoInstrument::start(QString *error)
{
    // A second start while a host exists returns true and changes nothing.
    if (host_)
        return true;
    const QString invalid = options_.validate();
    if (!invalid.isEmpty()) {
        if (error)
            *error = invalid;
        return false;
    }
    thread_.start();
    anchor_ = new QObject;
    anchor_->moveToThread(&thread_);
    // The notifiers and timers must be made in the thread that serves them.
    bool ok = false;
    QString problem;
    // BlockingQueuedConnection makes this thread wait until the lambda has run in thread_, so ok
    // and problem, captured by reference, are filled before they are read below.
    QMetaObject::invokeMethod(
        anchor_,
        [&] {
            auto *host = new PtyHost(options_);
            ok = host->open(&problem);
            if (ok) {
                host_ = host;
                device_ = host->devicePath();
            } else {
                delete host;
            }
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        // stop() ends the thread and deletes the anchor; host_ is still null here, so deleting it
        // there does no harm.
        stop();
        if (error)
            *error = problem;
        return false;
    }
    return true;
}

void DemoInstrument::stop()
{
    // Returns at once when the thread is not running, so the destructor may call stop() after an
    // explicit stop().
    if (!thread_.isRunning())
        return;
    QMetaObject::invokeMethod(
        anchor_,
        [this] {
            // The host is deleted in the thread that serves it, while that thread still runs its
            // event loop.
            delete host_;
            host_ = nullptr;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete anchor_;
    anchor_ = nullptr;
    device_.clear();
}
