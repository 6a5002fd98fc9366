/*
 * Fills the caller's Inputs in place, leaving the groups' audio settings as they were; a
 * fractional B-frame count is cut, so 2.7 gives 2.
 */
#include "core/containers/container_model_inputs.h"

void UseContainerModel(const ContainerRecord &record, int video, double keyint, double bframes,
                       const FirstPass *firstPass, Inputs *in)
{
    in->container = record.model.overhead;
    in->frameOverhead = false;
    ContainerSettings &settings = in->containerSettings;
    settings.video = video;
    settings.keyint = keyint;
    settings.bframes = (int)bframes;
    settings.firstPass = firstPass;
}
