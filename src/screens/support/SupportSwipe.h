// Swipe to reply on one row: the row follows a rightward, mainly horizontal drag up to 1.4 times the threshold,
// arms at the threshold, and a release while armed replies. Any other drag leaves the row where it is.
#pragma once

#include <QObject>
#include <QtQmlIntegration>

namespace tavik {

class SupportSwipe : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(double threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)
    // How much of the reply icon shows: the offset over the threshold, at most 1.
    Q_PROPERTY(double progress READ progress NOTIFY offsetChanged)

public:
    using QObject::QObject;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    double threshold() const { return m_threshold; }
    void setThreshold(double threshold);
    double offset() const { return m_offset; }
    bool armed() const { return m_armed; }
    double progress() const;

    // The drag's whole translation since it began.
    Q_INVOKABLE void moved(double dx, double dy);
    Q_INVOKABLE void released();

Q_SIGNALS:
    void enabledChanged();
    void thresholdChanged();
    void offsetChanged();
    void armedChanged();
    // The drag reached the threshold: the moment for a light tick.
    void didArm();
    void triggered();

private:
    void setOffset(double offset);
    void setArmed(bool armed);

    bool m_enabled = true;
    double m_threshold = 56;
    double m_offset = 0;
    bool m_armed = false;
};

} // namespace tavik
