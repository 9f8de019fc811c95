#!/usr/bin/env python3
"""An outside Modbus TCP slave for the operator station's example: unit 1 on 127.0.0.1:15502 (or the port given),
with holding registers that remember what is written and print every write."""
import logging
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartTcpServer


class PrintingBlock(ModbusSequentialDataBlock):
    def setValues(self, address, values):
        print(f"slave: write {list(values)} at holding register {address}", flush=True)
        super().setValues(address, values)


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 15502
    logging.basicConfig(level=logging.WARNING)
    unit = ModbusSlaveContext(hr=PrintingBlock(0, [0] * 100), ir=ModbusSequentialDataBlock(0, [0] * 100), zero_mode=True)
    StartTcpServer(context=ModbusServerContext(slaves={1: unit}, single=False), address=("127.0.0.1", port))


if __name__ == "__main__":
    main()
