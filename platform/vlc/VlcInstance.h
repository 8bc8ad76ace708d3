#pragma once

#include <QObject>
#include <QStringList>

struct libvlc_instance_t;

// One libvlc instance. Its errors go to the program's log as warnings.
class VlcInstance : public QObject
{
    Q_OBJECT

public:
    VlcInstance(const QStringList &args, QObject *parent = nullptr);
    ~VlcInstance() override;

    // Null when libvlc refused the arguments or found no modules; every object made on such an
    // instance stays idle.
    libvlc_instance_t *core() const { return m_instance; }
    bool status() const { return m_instance != nullptr; }

    static QString version();

private:
    libvlc_instance_t *m_instance = nullptr;
};
