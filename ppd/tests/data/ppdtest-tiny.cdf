PrintFeaturePDETiger
QZPunch:B0@0@0@1@QZPunch:B0@0@0@2@QZPunch:A5@0@0@1@QZPunch:A5@0@0@2@QZStaple:Front@0@1@2@
ImageOptionPDETiger


*% Last Edit Date: 2026/12/16