/*
 * Command-line entry point that writes the plug-in's carried data files into one output folder,
 * given relative to the working directory.
 */
#include "tools/datagen/DataGen.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tarsivo_datagen <output folder>\n";
        // Exit code 2 marks wrong usage; 1 marks a failed write.
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    if (! writeCarriedData (folder))
    {
        std::cerr << "tarsivo_datagen: cannot write into " << folder.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
