#pragma once

#include <QPixmap>
#include <QString>

// The steps of a problem report that follow the student's choice, free of any widget so that
// they can outlive the panel that started them: the desktop screenshot, its upload to the
// object storage and the report request.
//
// The storage's endpoint and access keys are deployment values read from "setting.ini"
// (group "CLIENT": "OssEndpoint", "OssAccessKeyId", "OssAccessKeySecret"); without them
// uploads fail, with a log line.
namespace ProblemReport {

extern const char Bucket[];    // "corvella-img"
extern const char KeyPrefix[]; // "feedbackImg/"

// A new "<uuid without braces>.png".
QString newScreenshotName();
// A grab of the whole desktop.
QPixmap grabDesktop();
// "http://<bucket>.<endpoint host>/feedbackImg/<file name>": where the uploaded picture is read.
QString detailUrl(const QString &endpoint, const QString &fileName);
QString configuredEndpoint();

// Writes the picture to a temporary file, uploads it as "feedbackImg/<file name>" and removes
// the file again. 0 on success; -1, with a log line, on any failure.
int uploadScreenshot(const QPixmap &screenshot, const QString &fileName);

// Uploads the screenshot and posts the report with its address; when the upload fails the
// report still goes, with an empty address.
void postWithScreenshot(int classId, int feedbackId, const QPixmap &screenshot, const QString &fileName);
// The report request itself (createUserType 1, the own user id twice).
void post(int classId, int feedbackId, const QString &detail);

// How long one upload may take in all (20 s unless changed; tests shorten it).
void setUploadTimeout(int ms);
int uploadTimeout();

} // namespace ProblemReport
