/*
 * Switches the inputs to a muxer's overhead model and sets its video settings, leaving the streams
 * and chapters alone.
 */
#include "core/containers/container_model_inputs.h"

#include "core/field_text.h"

void UseContainerModel(const ContainerRecord &record, int video, const char *keyint,
                       const char *bframes, const FirstPass *firstPass, Inputs *in)
{
    in->container = record.model.overhead;
    in->frameOverhead = false;
    ContainerSettings &settings = in->containerSettings;
    settings.video = video;
    settings.keyint = ReadNumber(keyint);
    settings.bframes = (int)ReadNumber(bframes);
    // Only the pointer is kept, so the pass must outlive its use.
    settings.firstPass = firstPass;
}
