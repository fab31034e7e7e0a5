// Swipe to reply on one row: the row follows a rightward, mainly horizontal drag up to 1.4 times the threshold,
// arms at the threshold, and a release while armed replies. Any other drag leaves the row where it is. A row that
// was moved springs back to its place: quickly when the drag turns away from a reply, a little slower when it is
// let go.
#pragma once

#include <QEasingCurve>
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
    // The spring of the last return to the row's place, and the offset it started from.
    Q_PROPERTY(QEasingCurve backEasing READ backEasing NOTIFY sprungBack)
    Q_PROPERTY(int backDuration READ backDuration NOTIFY sprungBack)
    Q_PROPERTY(double backFrom READ backFrom NOTIFY sprungBack)

public:
    using QObject::QObject;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    double threshold() const { return m_threshold; }
    void setThreshold(double threshold);
    double offset() const { return m_offset; }
    bool armed() const { return m_armed; }
    double progress() const;
    QEasingCurve backEasing() const { return m_backEasing; }
    int backDuration() const { return m_backDuration; }
    double backFrom() const { return m_backFrom; }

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
    // The row left its offset for its place; it is drawn going back along the spring.
    void sprungBack();

private:
    void setOffset(double offset);
    void setArmed(bool armed);
    void springBack(bool released);

    bool m_enabled = true;
    double m_threshold = 56;
    double m_offset = 0;
    bool m_armed = false;
    QEasingCurve m_backEasing;
    int m_backDuration = 0;
    double m_backFrom = 0;
};

} // namespace tavik
