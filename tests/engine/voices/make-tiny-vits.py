#!/usr/bin/python3
"""Makes a tiny voice of the VITS family, laid out as sherpa-onnx's published
VITS voices are (model.onnx, tokens.txt, lexicon.txt), whose audio shows which
tokens reached the model: each token id becomes a level of id / 1000 held for
SAMPLES_PER_TOKEN samples.

    make-tiny-vits.py [--noisy] [--speakers N] [--broken WHAT] FOLDER TOKEN=ID... -- WORD=TOKEN[,TOKEN...]...

With --noisy the model adds noise drawn in its graph (RandomNormalLike with
no seed, as the published models draw theirs) times its noise_scale input.
With --speakers N (more than 1) it has the speaker input sid, as the
published voices of several speakers have, and speaker S raises every level
by S / 2 (so a level's id is the token's plus 500 S, and two speakers can be told apart). --broken makes a voice
the loader refuses or ends the process on: "sample_rate" leaves that key out
of the metadata, "inputs" gives the graph one input of a type the loader
does not feed it.

The model has the graph inputs sherpa-onnx 1.13.4 gives a VITS model without
speakers, by position: x (int64 [1, N]), x_length (int64 [1]), noise_scale,
length_scale and noise_scale_w (float [1]); its metadata are the keys that
version's loader requires (sample_rate, n_speakers, language, comment) with
blanks between tokens turned off (sherpa-onnx/csrc/offline-tts-vits-model.cc).
"""
import os
import sys

import onnx
from onnx import TensorProto, helper

SAMPLE_RATE = 16000
SAMPLES_PER_TOKEN = 4


def model(noisy, speakers=1, broken=None):
    constant = lambda name, dims, values, kind=TensorProto.INT64: helper.make_node(
        "Constant", [], [name], value=helper.make_tensor(name + "_value", kind, dims, values))
    nodes = [
        helper.make_node("Cast", ["x"], ["x_float"], to=TensorProto.FLOAT),
        constant("scale", [], [0.001], TensorProto.FLOAT),
        helper.make_node("Mul", ["x_float", "scale"], ["token_levels"]),
        constant("last_axis", [1], [2]),
    ]
    if speakers > 1:
        nodes += [
            helper.make_node("Cast", ["sid"], ["sid_float"], to=TensorProto.FLOAT),
            constant("half", [], [0.5], TensorProto.FLOAT),
            helper.make_node("Mul", ["sid_float", "half"], ["speaker_level"]),
            helper.make_node("Add", ["token_levels", "speaker_level"], ["levels"]),
        ]
    else:
        nodes += [helper.make_node("Identity", ["token_levels"], ["levels"])]
    nodes += [
        helper.make_node("Unsqueeze", ["levels", "last_axis"], ["levels_3d"]),
        constant("held", [3], [1, 1, SAMPLES_PER_TOKEN]),
        helper.make_node("Expand", ["levels_3d", "held"], ["held_levels"]),
        constant("flat", [2], [1, -1]),
        helper.make_node("Reshape", ["held_levels", "flat"], ["clean" if noisy else "y"]),
    ]
    if noisy:
        nodes += [
            helper.make_node("RandomNormalLike", ["clean"], ["noise"]),
            helper.make_node("Mul", ["noise", "noise_scale"], ["scaled_noise"]),
            helper.make_node("Add", ["clean", "scaled_noise"], ["y"]),
        ]
    scalar = lambda name, kind: helper.make_tensor_value_info(name, kind, [1])
    # The loader feeds x as int64; a graph that wants floats does not match.
    x_type = TensorProto.FLOAT if broken == "inputs" else TensorProto.INT64
    if broken == "inputs":
        nodes[0] = helper.make_node("Identity", ["x"], ["x_float"])
    inputs = [helper.make_tensor_value_info("x", x_type, [1, "N"]),
              scalar("x_length", TensorProto.INT64),
              scalar("noise_scale", TensorProto.FLOAT),
              scalar("length_scale", TensorProto.FLOAT),
              scalar("noise_scale_w", TensorProto.FLOAT)]
    if speakers > 1:
        inputs.append(scalar("sid", TensorProto.INT64))
    graph = helper.make_graph(nodes, "tiny-vits", inputs,
                              [helper.make_tensor_value_info("y", TensorProto.FLOAT, [1, "T"])])
    result = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    result.ir_version = 8
    properties = {
        "model_type": "vits",
        "comment": "tembrix tiny voice",
        "language": "Chinese",
        "add_blank": "0",
        "n_speakers": str(speakers),
        "sample_rate": str(SAMPLE_RATE),
        "punctuation": "， 。",
    }
    if broken == "sample_rate":
        del properties["sample_rate"]
    helper.set_model_props(result, properties)
    onnx.checker.check_model(result)
    return result


def main():
    arguments = sys.argv[1:]
    noisy, speakers, broken = False, 1, None
    while arguments[0].startswith("--"):
        option = arguments.pop(0)
        if option == "--noisy":
            noisy = True
        elif option == "--speakers":
            speakers = int(arguments.pop(0))
        elif option == "--broken":
            broken = arguments.pop(0)
    folder = arguments[0]
    split = arguments.index("--")
    tokens = [argument.split("=", 1) for argument in arguments[1:split]]
    words = [argument.split("=", 1) for argument in arguments[split + 1:]]
    os.makedirs(folder, exist_ok=True)
    onnx.save(model(noisy, speakers, broken), os.path.join(folder, "model.onnx"))
    with open(os.path.join(folder, "tokens.txt"), "w", encoding="utf-8") as out:
        for token, number in tokens:
            out.write(f"{token} {number}\n")
    with open(os.path.join(folder, "lexicon.txt"), "w", encoding="utf-8") as out:
        for word, spelled in words:
            out.write(word + " " + " ".join(spelled.split(",")) + "\n")


if __name__ == "__main__":
    main()
