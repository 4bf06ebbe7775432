// The reserved section that a stand-alone executable's container hangs on
// (packaging/appended.h). Non-allocated, so it is never loaded into memory,
// and strip keeps it. The builder points its header at the container.
asm(".pushsection .moruka.bundle,\"\",@progbits\n"
    ".ascii \"moruka bundle slot\"\n"
    ".popsection\n");
