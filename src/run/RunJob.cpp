/*
 * Reads the option text first, then adopts the loaded images and sets their folder.
 */
#include "run/RunJob.h"

CRunJob::CRunJob(const std::string& optionText, std::vector<CPcxImage> images, const std::string& outputFolder)
{
    ReadOptionLines(optionText);
    m_images = std::move(images);
    for (CPcxImage& image : m_images) {
        image.SetOutputFolder(outputFolder);
    }
}
