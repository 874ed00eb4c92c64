#pragma once
// The picture on the clipboard. Other programs mostly ask for it as a PNG
// file ("image/png"); Qt would make that with its own PNG writer when asked,
// which takes seconds for a large picture while the window stands still.
// Here the PNG is made by the encoder that saving uses, on a thread of its
// own from the moment of copying, so that it is usually ready when asked
// for. Asked for before it is ready, the rest is awaited with the progress
// dialog (the window answers; "Abbrechen" gives no PNG). The program itself
// takes the picture as it is ("application/x-qt-image" as an image); asked
// for as bytes, that format is the same PNG.
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <future>

class TPictureMimeData : public QMimeData {
public:
    // Window: what a progress dialog belongs to.
    TPictureMimeData(const QImage& Picture, QWidget* Window);
    ~TPictureMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString& MimeType) const override;

    // The picture as a PNG file, awaited if not yet made; empty when the
    // user stopped the waiting or the encoder failed.
    QByteArray Png() const;

protected:
    QVariant retrieveData(const QString& MimeType, QMetaType Type) const override;

private:
    QImage FPicture;
    QPointer<QWidget> FWindow; // gone when the clipboard outlives the window
    std::atomic<bool> FStop{false};
    std::atomic<long long> FRowsDone{0};
    mutable std::shared_future<QByteArray> FPng;
};
