PrintFeaturePDETiger
QZFold:ZFold@0@1@2@
*% Last Edit Date: 2026-12-16
