#pragma once

// Small Caffe networks for the face check, written into a working directory. They need no
// trained weights: the layers that decide have none, and OpenCV reads an empty weights file.
//
// Detector (300 x 300 in): the mean of every channel after the means are subtracted, times 0.01
// plus 1, as one detection row of three values; the third (red) is the confidence, so a picture
// holds a face when its mean red is above 98.
// Classifier (48 x 48 grey in): the mean of the left and of the right half, softened into
// probabilities: a picture brighter on the left is class 0, on the right class 1; a picture
// even on both sides is class 0 for itself and its mirror image.
//
// caffeModel() writes weights for layers that have them (the binary protobuf by hand).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QVector>

#include <cstring>

namespace TestNets {

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray detectorDescription(const QByteArray &outputName = "detection_out",
                                      const QByteArray &shape = "dim: 1 dim: 1 dim: 1 dim: 3")
{
    return "name: \"test_detector\"\n"
           "input: \"data\"\n"
           "input_shape { dim: 1 dim: 3 dim: 300 dim: 300 }\n"
           "layer { name: \"pool\" type: \"Pooling\" bottom: \"data\" top: \"pool\"\n"
           "  pooling_param { pool: AVE global_pooling: true } }\n"
           "layer { name: \"power\" type: \"Power\" bottom: \"pool\" top: \"power\"\n"
           "  power_param { power: 1 scale: 0.01 shift: 1 } }\n"
           "layer { name: \"" +
           outputName + "\" type: \"Reshape\" bottom: \"power\" top: \"" + outputName +
           "\"\n"
           "  reshape_param { shape { " +
           shape + " } } }\n";
}

inline QByteArray classifierDescription(const QByteArray &outputName = "prob")
{
    return "name: \"test_classifier\"\n"
           "input: \"data\"\n"
           "input_shape { dim: 1 dim: 1 dim: 48 dim: 48 }\n"
           "layer { name: \"halves\" type: \"Pooling\" bottom: \"data\" top: \"halves\"\n"
           "  pooling_param { pool: AVE kernel_h: 48 kernel_w: 24 stride_h: 48 stride_w: 24 } }\n"
           "layer { name: \"flat\" type: \"Flatten\" bottom: \"halves\" top: \"flat\" }\n"
           "layer { name: \"" +
           outputName + "\" type: \"Softmax\" bottom: \"flat\" top: \"" + outputName + "\" }\n";
}

// A detector whose colours first pass a 1 x 1 convolution with weights from the weights file.
inline QByteArray weightedDetectorDescription()
{
    return "name: \"weighted_detector\"\n"
           "input: \"data\"\n"
           "input_shape { dim: 1 dim: 3 dim: 300 dim: 300 }\n"
           "layer { name: \"mix\" type: \"Convolution\" bottom: \"data\" top: \"mix\"\n"
           "  convolution_param { num_output: 3 kernel_size: 1 bias_term: false } }\n"
           "layer { name: \"pool\" type: \"Pooling\" bottom: \"mix\" top: \"pool\"\n"
           "  pooling_param { pool: AVE global_pooling: true } }\n"
           "layer { name: \"power\" type: \"Power\" bottom: \"pool\" top: \"power\"\n"
           "  power_param { power: 1 scale: 0.01 shift: 1 } }\n"
           "layer { name: \"detection_out\" type: \"Reshape\" bottom: \"power\" top: \"detection_out\"\n"
           "  reshape_param { shape { dim: 1 dim: 1 dim: 1 dim: 3 } } }\n";
}

struct Blob
{
    QVector<int> shape;
    QVector<float> data;
};

struct Layer
{
    QByteArray name;
    QByteArray type;
    QVector<Blob> blobs;
};

namespace detail {

inline void varint(QByteArray &out, quint64 value)
{
    while (value >= 0x80) {
        out.append(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

// A length-delimited field (wire type 2).
inline void field(QByteArray &out, int number, const QByteArray &bytes)
{
    varint(out, (quint64(number) << 3) | 2);
    varint(out, quint64(bytes.size()));
    out.append(bytes);
}

} // namespace detail

// The binary NetParameter: layer (100) with name (1), type (2) and blobs (7); a blob with its
// shape (7: packed dims, 1) and packed float data (5).
inline QByteArray caffeModel(const QVector<Layer> &layers)
{
    QByteArray net;
    for (const Layer &layer : layers) {
        QByteArray body;
        detail::field(body, 1, layer.name);
        detail::field(body, 2, layer.type);
        for (const Blob &blob : layer.blobs) {
            QByteArray dims;
            for (int d : blob.shape)
                detail::varint(dims, quint64(d));
            QByteArray shape;
            detail::field(shape, 1, dims);
            QByteArray data(blob.data.size() * int(sizeof(float)), Qt::Uninitialized);
            std::memcpy(data.data(), blob.data.constData(), size_t(data.size()));
            QByteArray encoded;
            detail::field(encoded, 7, shape);
            detail::field(encoded, 5, data);
            detail::field(body, 7, encoded);
        }
        detail::field(net, 100, body);
    }
    return net;
}

// Both test networks with empty weights files, as the client finds them.
inline bool writeAll(const QDir &dir)
{
    return writeFile(dir.filePath("face_deploy.prototxt"), detectorDescription()) &&
           writeFile(dir.filePath("res10_300x300_ssd_iter_140000.caffemodel"), QByteArray()) &&
           writeFile(dir.filePath("deploy.prototxt"), classifierDescription()) &&
           writeFile(dir.filePath("snapshot_iter_200000.caffemodel"), QByteArray());
}

} // namespace TestNets
