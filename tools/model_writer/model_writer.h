// Model writing for tests and tools: programs, parameters and containers of
// both layouts, plus corruption helpers for negative tests.
//
//   namespace mw = morvik::zent::model_writer;
//   mw::ProgramBuilder prog;                       // version table 0 included
//   mw::BlockDef& b = prog.AddBlock();
//   b.AddFeedFetchVars();
//   b.AddTensorVar("x", mw::var_type::kFP32, {1, 4});
//   b.AddTensorVar("w", mw::var_type::kFP32, {4}, /*persistable=*/true);
//   b.AddTensorVar("y", mw::var_type::kFP32, {1, 4});
//   b.AddFeed("x", 0);
//   b.AddOp("scale").Input("X", {"x"}).Output("Out", {"y"}).SetFloat("scale", 2.f)
//       .KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
//   b.AddFetch("y", 0);
//
//   mw::ContainerWriter writer(2);                 // meta_version 2 (or 1)
//   writer.set_program(prog)
//       .AddParam(mw::MakeParam("w", {4}, std::vector<float>{1, 2, 3, 4}));
//   std::string bytes = writer.ToBytes();          // or writer.WriteFile(path)
//
//   mw::Container c = writer.Write();              // bytes plus a field map
//   mw::PatchField(&c, "record0.offset", 3);       // then load c.bytes
//   std::string cut = mw::Truncated(c.bytes, 40);
#pragma once

#include "tools/model_writer/container_writer.h"
#include "tools/model_writer/corruption.h"
#include "tools/model_writer/param_builder.h"
#include "tools/model_writer/program_builder.h"
